#pragma once
// The steps the directory operations are made of: one connection handle
// with the account server's settings, its version and SASL mechanisms read
// from the root DSE, the binds, and the search. Texts here are already in
// UTF-8; ldap_directory.cpp converts at its edge. Kept apart so tests can
// drive a step against a real directory.

#include <ldap.h>
#include <sasl/sasl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountserver/ldap/ldap_directory.h"
#include "accountserver/ldap/ldap_settings.h"

class CHVLDAPSearchFilter;

namespace nb_ldap {

struct LdapCloser {
    void operator()(LDAP* ld) const;
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;
struct SaslCloser {
    void operator()(sasl_conn_t* conn) const;
};
using SaslConnection = std::unique_ptr<sasl_conn_t, SaslCloser>;
struct MessageCloser {
    void operator()(LDAPMessage* message) const;
};
using SearchResult = std::unique_ptr<LDAPMessage, MessageCloser>;

inline LDAPResult LdapCode(int32_t code) {
    return LDAPResult{false, code};
}
inline LDAPResult SaslCode(int32_t code) {
    return LDAPResult{true, code};
}

// Where to connect: the texts as stored (Windows-1252).
struct NBLDAPTarget {
    CNBString m_strHost;
    int16_t m_nPort = 389;
    CNBString m_strBackupHost;
    int16_t m_nBackupPort = 389;
    bool m_bSecure = false;
};

// The account to bind with, in UTF-8; the DN as the directory gave it.
struct NBLDAPAccount {
    std::string m_strUserName;
    std::string m_strDN;
    std::string m_strPassword;
};

// One open connection and what its set-up learnt.
struct NBLDAPSession {
    LdapHandle m_ld;
    SaslConnection m_sasl;
    // Names the set-up step that failed (a TLS setting, StartTLS, the
    // connection); empty when the result code alone says it.
    std::string m_strFailedStep;
    // TLS protects the connection (ldaps, or StartTLS done).
    bool m_bEncrypted = false;

    void Close() {
        m_sasl.reset();
        m_ld.reset();
    }
};

// "ldap://host:port", or ldaps:// when secure; a host text that begins with
// either scheme (case ignored) keeps its own. The port is unsigned on the
// wire's 16 bits. Empty without a host.
std::string BuildLDAPURL(const CNBString& host, int16_t port, bool secure);

// The handle for the URL of the host and, when given, the backup host, with
// the settings on it; connected, and TLS started where the target is secure
// on an ldap:// URL. Nothing is sent after a TLS step fails.
LDAPResult OpenLDAPConnection(NBLDAPSession& session, const NBLDAPTarget& target,
                              const CKHLDAPSettings& settings);

// The values of one attribute of the root DSE; none when it cannot be read.
std::optional<std::vector<std::string>> ReadRootDSEAttribute(LDAP* ld, const char* name,
                                                             const CKHLDAPSettings& settings);
// 3 or 2 from "supportedLDAPVersion"; false when it cannot be read.
bool GetSupportedLDAPVersion(LDAP* ld, int& version, const CKHLDAPSettings& settings);
// The mechanisms of "supportedSASLMechanisms" this server knows, in the
// directory's order; false when it cannot be read.
bool GetSupportedSASLMechanisms(LDAP* ld, std::vector<std::string>& mechanisms,
                                const CKHLDAPSettings& settings);

LDAPResult SimpleBind(LDAP* ld, const std::string& dn, const std::string& password);
LDAPResult SASLBind(LDAP* ld, SaslConnection& sasl, const char* mechanism,
                    const NBLDAPAccount& account);
// DIGEST-MD5, then CRAM-MD5, each only while the one before answered SASL
// "no mechanism"; then a simple bind. Never an anonymous bind for a
// logging-on user.
LDAPResult BindToLDAPServer(NBLDAPSession& session, const NBLDAPAccount& account, bool forLogon,
                            const CKHLDAPSettings& settings);
// Open, learn the version, bind (once more with version 2 after a protocol
// error when the server did not say); a failure leaves the session closed.
LDAPResult ConnectAndBind(NBLDAPSession& session, const NBLDAPTarget& target,
                          const NBLDAPAccount& account, bool forLogon,
                          const CKHLDAPSettings& settings);
// The filter's entries below the base (UTF-8), asking for the record's
// attributes; sizeLimit may be null.
int32_t SearchLDAPUsers(LDAP* ld, const std::string& base, const std::string& filter,
                        const CNBString& userNameAttribute, const CNBString& emailAttribute,
                        const int32_t* sizeLimit, const CKHLDAPSettings& settings,
                        SearchResult& result);

// Makes the first Cyrus SASL client set-up of the process; later calls give
// its result.
int32_t InitializeSaslClient();

}  // namespace nb_ldap
