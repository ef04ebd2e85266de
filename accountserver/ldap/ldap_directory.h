#pragma once
// The account server's directory operations: test a server configuration,
// search users for the administrator, find the entry of one user name and
// authenticate a logging-on user by binding as that user. Each call opens
// its own connection and closes it before it returns, and takes only copies
// (never cached objects), so it runs while its thread holds no cache guard:
// a search or bind may take its whole time-out.
//
//     LDAPResult result;
//     CNBString error;
//     if (!AuthenticateLDAPUser(serverCopy, "alee", password, result, error)) {
//         // result.m_nCode 49: refused; error says why
//     }
//
// Texts cross to the directory in UTF-8 and come back in Windows-1252.
// Connections follow the settings of ldap_settings.h. A server marked secure
// on an ldap:// URL runs StartTLS before anything else is sent.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"

class CHVLDAPDataRecord;
class CHVLDAPDataRecordList;
class CHVLDAPServer;

// The outcome of a directory call: an LDAP result code, or with m_bSASL a
// Cyrus SASL one; 0 is success either way.
struct LDAPResult {
    bool m_bSASL = false;
    int32_t m_nCode = 0;
};

// What a successful test says when passwords travel to the server in clear.
inline constexpr const char* kLDAPUnencryptedText =
    "Connected, but passwords are sent to this server unencrypted. Mark it secure to use "
    "StartTLS or ldaps.";
// The text of a search that stopped at its size limit, which counts as success.
inline constexpr const char* kLDAPSizeLimitText = "LDAP search result limit reached";

// Binds to the one host given (no backup) with the account given; on
// success the error text is empty, or kLDAPUnencryptedText for a plain
// connection.
bool TestLDAPServerConnection(bool secure, const char* host, int16_t port, const char* userName,
                              const char* userDN, const char* password, LDAPResult& result,
                              CNBString& error);

// Entries whose cn, sn or givenName is the name and whose user-name
// attribute is the user name ('*' a wildcard in both); sizeLimit may be null.
bool QueryLDAPServer(const CHVLDAPServer& server, const char* name, const char* userName,
                     const int32_t* sizeLimit, CHVLDAPDataRecordList& records, LDAPResult& result,
                     CNBString& error);

// The one entry of the user name; success without a record when there is
// none, and also when there are several (logged as a warning), so that no
// other person's entry is taken. result may be null.
bool FindLDAPUserByUsername(const CHVLDAPServer& server, const char* userName,
                            std::unique_ptr<CHVLDAPDataRecord>& record, LDAPResult* result,
                            CNBString& error);

// Finds the user's one entry with the server's account, then binds as it
// with the password: 49 for an empty password (no bind) or several
// entries, 32 for none.
bool AuthenticateLDAPUser(const CHVLDAPServer& server, const char* userName, const char* password,
                          LDAPResult& result, CNBString& error);

// Empty for success.
void GetLDAPErrorText(const LDAPResult& result, CNBString& text);
