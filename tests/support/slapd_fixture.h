#pragma once
// A real slapd for the directory tests: its cn=config and mdb database in a
// temporary folder, a throw-away certificate for 127.0.0.1 made by openssl,
// an ldap:// and an ldaps:// listener on 127.0.0.1 at free high ports (the
// kernel's choice, tried again when slapd cannot bind one), and the entries
// of an LDIF text below ou=people. One serves a whole test program:
//
//     NBSlapdFixture slapd;
//     ASSERT_TRUE(slapd.Start(usersLdif)) << slapd.Error();
//     ... ldap://127.0.0.1:slapd.Port() ...
//     slapd.Stop();   // also in the destructor
//
// Users keep cleartext passwords, so DIGEST-MD5 and CRAM-MD5 binds work; a
// SASL name N maps to the entry uid=N,ou=people (a DN, not a search, so a
// name with filter characters maps too). Anonymous readers see everything
// but passwords.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

class NBSlapdFixture {
public:
    static constexpr const char* kBaseDN = "dc=nimbra,dc=test";
    static constexpr const char* kPeopleDN = "ou=people,dc=nimbra,dc=test";
    static constexpr const char* kAdminDN = "cn=admin,dc=nimbra,dc=test";
    static constexpr const char* kAdminPassword = "admin secret";

    NBSlapdFixture() = default;
    ~NBSlapdFixture() { Stop(); }
    NBSlapdFixture(const NBSlapdFixture&) = delete;
    NBSlapdFixture& operator=(const NBSlapdFixture&) = delete;

    // Builds the configuration, loads the entries (LDIF, below kPeopleDN)
    // and starts slapd in the foreground; false with Error() on failure.
    bool Start(const std::string& peopleLdif);
    // Ends slapd by its pid and waits for it.
    void Stop();

    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    int LdapsPort() const { return m_nLdapsPort; }
    // The certificate slapd presents, and another that did not sign it.
    std::string CACertFile() const { return m_folder.Path("cert.pem"); }
    std::string OtherCACertFile() const { return m_folder.Path("other.pem"); }
    // A port nothing listens on.
    static int ClosedPort();

private:
    bool Fail(const std::string& text);
    bool Run(const std::vector<std::string>& arguments);
    bool WriteConfiguration(const std::string& peopleLdif);
    bool Launch();

    NBTempFolder m_folder;
    std::string m_strError;
    pid_t m_nPid = -1;
    int m_nPort = 0;
    int m_nLdapsPort = 0;
};
