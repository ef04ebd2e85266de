#pragma once
// The account server's settings for every directory connection: the CA
// certificates a TLS peer is checked against, whether its certificate and
// host name are checked, and the time-out of connections and searches. They
// are set on each connection handle, so the LDAP library's own configuration
// files cannot weaken them. The server reads them once at start
// (SetLDAPSettings); tests fill them directly.

#include <cstdint>

#include "common/nb_string.h"

// The values' names under the account server's key.
inline constexpr const char* kLDAPCACertFileValue = "LDAPCACertFile";
inline constexpr const char* kLDAPTLSVerifyValue = "LDAPTLSVerify";
inline constexpr const char* kLDAPTimeoutSecondsValue = "LDAPTimeoutSeconds";

struct CKHLDAPSettings {
    // Empty: the system's CA store.
    CNBString m_strCACertFile;
    // Certificate and host name checked.
    bool m_bTLSVerify = true;
    int32_t m_nTimeoutSeconds = 15;
};

// The process's settings, replaced and read whole.
void SetLDAPSettings(const CKHLDAPSettings& settings);
CKHLDAPSettings GetLDAPSettings();
