#pragma once
// CHVLDAPSearchFilter: what a directory search looks for, a name (matched
// against cn, sn and givenName) and a user name (matched against the
// server's user-name attribute), either of which may be empty. Build gives
// the filter text sent to the directory:
//
//     (& (|(objectClass=person)(objectClass=organizationalPerson)(objectClass=inetOrgPerson))
//     (|(cn=N)(sn=N)(givenName=N)) (uid=U) )
//
// with fewer parts for an empty text. Texts are converted to UTF-8 first,
// then the characters filters reserve are escaped, so a value matches
// literally; only the administrator's query keeps '*' as a wildcard.

#include <cstdint>
#include <string>

#include "common/nb_string.h"

class CHVLDAPServer;

class CHVLDAPSearchFilter {
public:
    // The longest term of each kind and the longest filter, in bytes.
    static constexpr size_t kMaxObjectClassTerm = 128;
    static constexpr size_t kMaxNameTerm = 512;
    static constexpr size_t kMaxUserNameTerm = 1024;
    static constexpr size_t kMaxFilter = 1024;

    CHVLDAPSearchFilter(const CHVLDAPServer* server, const char* name, const char* userName)
        : m_pServer(server), m_strName(name), m_strUserName(userName) {}

    // False when a term or the whole filter would be longer than its bound:
    // a cut value would match another entry or break the filter.
    bool Build(bool wildcards, std::string& filter) const;

    const CHVLDAPServer* GetServer() const { return m_pServer; }
    const CNBString& GetName() const { return m_strName; }
    const CNBString& GetUserName() const { return m_strUserName; }

private:
    const CHVLDAPServer* m_pServer = nullptr;
    CNBString m_strName;
    CNBString m_strUserName;
};

// The value with '*' (unless wildcards), '(', ')', '\' and NUL written as
// their \XX escapes.
std::string EscapeLDAPFilterValue(const std::string& value, bool wildcards);
