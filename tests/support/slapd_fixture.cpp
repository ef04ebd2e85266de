/*
 * Writes a slapd configuration and its entries into a temporary folder, loads both with slapadd,
 * then runs slapd as a child process and polls its two ports until they accept. The files are
 * built once per Start, while the launch may be repeated over them with other ports. Failing steps
 * leave their text in m_strError by way of Fail, and m_nPid ties the launch to the later Stop.
 */
#include "tests/support/slapd_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/process/child_process.h"
#include "tests/support/daemon_process.h"
#include "tests/support/free_port.h"
#include "tests/support/test_certificates.h"

namespace {

// The first of the folders that holds the program.
std::string FindProgram(const char* name) {
    // The system folders are searched directly, so a test's PATH without the sbin folders does not
    // matter. An empty string means that no folder has an executable of that name.
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

// @ROOT@ becomes the temporary folder before loading. The suffix, root DN and root password repeat
// kBaseDN, kAdminDN and kAdminPassword from the header and must change with them. The authz rule
// drops the mechanism and an optional realm: uid=alee,cn=digest-md5,cn=auth becomes
// uid=alee,ou=people,dc=nimbra,dc=test. The userPassword access rule must stay before the general
// one, because slapd stops at the first rule that matches the target.
const char* const kConfigTemplate = R"ldif(dn: cn=config
objectClass: olcGlobal
cn: config
olcPidFile: @ROOT@/slapd.pid
olcSaslHost: 127.0.0.1
olcAuthzRegexp: {0}"^uid=([^,]+),(cn=[^,]+,)?cn=[^,]+,cn=auth$" "uid=$1,ou=people,dc=nimbra,dc=test"
olcTLSCertificateFile: @ROOT@/cert.pem
olcTLSCertificateKeyFile: @ROOT@/key.pem

dn: cn=module{0},cn=config
objectClass: olcModuleList
cn: module{0}
olcModulePath: /usr/lib/ldap
olcModuleLoad: back_mdb

dn: cn=schema,cn=config
objectClass: olcSchemaConfig
cn: schema

include: file:///etc/ldap/schema/core.ldif
include: file:///etc/ldap/schema/cosine.ldif
include: file:///etc/ldap/schema/inetorgperson.ldif

dn: olcDatabase={-1}frontend,cn=config
objectClass: olcDatabaseConfig
objectClass: olcFrontendConfig
olcDatabase: {-1}frontend
olcAccess: {0}to * by * read

dn: olcDatabase={0}config,cn=config
objectClass: olcDatabaseConfig
olcDatabase: {0}config

dn: olcDatabase={1}mdb,cn=config
objectClass: olcDatabaseConfig
objectClass: olcMdbConfig
olcDatabase: {1}mdb
olcSuffix: dc=nimbra,dc=test
olcRootDN: cn=admin,dc=nimbra,dc=test
olcRootPW: admin secret
olcDbDirectory: @ROOT@/db
olcDbMaxSize: 16777216
olcAccess: {0}to attrs=userPassword by anonymous auth by self read by * none
olcAccess: {1}to * by * read
)ldif";

// The parents come first, since an entry needs its parent to exist. The blank line at the end
// matters: the caller's LDIF is appended directly, and LDIF separates records by blank lines.
const char* const kBaseEntries = R"ldif(dn: dc=nimbra,dc=test
objectClass: dcObject
objectClass: organization
o: Nimbra
dc: nimbra

dn: ou=people,dc=nimbra,dc=test
objectClass: organizationalUnit
ou: people

)ldif";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // pattern is not expanded again.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

int NBSlapdFixture::ClosedPort() {
    return NBFreeLoopbackPort();
}

bool NBSlapdFixture::Fail(const std::string& text) {
    m_strError = text;
    return false;
}

// Runs a tool to its end, for at most 60 seconds. Only a normal exit with code 0 counts as
// success. The first argument is the program and also names it in the error, so the list must not
// be empty.
bool NBSlapdFixture::Run(const std::vector<std::string>& arguments) {
    CNBChildProcess::Options options;
    options.m_arguments = arguments;
    options.m_environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + m_folder.Root()};
    options.m_nMemoryBytes = 0;
    options.m_nTimeoutMs = 60000;
    const CNBChildProcess::Result result = CNBChildProcess::Run(options);
    if (result.m_outcome != CNBChildProcess::Outcome::Exited || result.m_nExitCode != 0) {
        return Fail(arguments.front() + " failed: " + result.m_strError);
    }
    return true;
}

bool NBSlapdFixture::WriteConfiguration(const std::string& peopleLdif) {
    const std::string root = m_folder.Root();
    const std::string openssl = FindProgram("openssl");
    const std::string slapadd = FindProgram("slapadd");
    // slapd is looked up here although only Launch runs it, so a missing installation is reported
    // once and not retried on five pairs of ports.
    if (openssl.empty() || slapadd.empty() || FindProgram("slapd").empty()) {
        return Fail("slapd, slapadd or openssl is not installed (scripts/install-deps)");
    }
    NBTestCertificates certs;
    std::string certError;
    if (!NBMakeTestCertificates(root, certs, certError)) {
        return Fail(certError);
    }
    std::error_code error;
    // The mdb backend does not create its database folder, so it has to exist before slapadd loads
    // the entries.
    std::filesystem::create_directories(m_folder.Path("db"), error);
    std::filesystem::create_directories(m_folder.Path("config"), error);
    WriteWholeFile(m_folder.Path("config.ldif"), Replaced(kConfigTemplate, "@ROOT@", root));
    WriteWholeFile(m_folder.Path("people.ldif"), kBaseEntries + peopleLdif);
    // The order is fixed: database 0 is cn=config itself, and the second slapadd reads the
    // configuration that the first one wrote to find the database holding kBaseDN. When the first
    // fails, the second does not run.
    return Run({slapadd, "-n", "0", "-F", m_folder.Path("config"), "-l",
                m_folder.Path("config.ldif")}) &&
           Run({slapadd, "-F", m_folder.Path("config"), "-b", kBaseDN, "-l",
                m_folder.Path("people.ldif")});
}

bool NBSlapdFixture::Launch() {
    const std::string slapd = FindProgram("slapd");
    const std::string urls = "ldap://127.0.0.1:" + std::to_string(m_nPort) +
                             "/ ldaps://127.0.0.1:" + std::to_string(m_nLdapsPort) + "/";
    // Any -d option, even with level 0, keeps slapd from detaching, so m_nPid stays the pid of the
    // server itself.
    std::vector<std::string> arguments = {slapd, "-d", "0", "-F", m_folder.Path("config"),
                                          "-h",  urls};
    // Its own environment: a test's SASL_PATH is for the test's client only.
    const std::string log = m_folder.Path("slapd.log");
    if (!NBSpawnDaemon(arguments, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + m_folder.Root()},
                       log, m_nPid)) {
        return Fail("slapd could not be started");
    }
    // Up once both listeners accept; gone when it could not bind a port.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before the ports: if another process owns them, they may accept although this
        // slapd has already gone.
        if (NBDaemonEnded(m_nPid)) {
            return Fail("slapd ended at start: " + ReadWholeFile(log));
        }
        if (NBLoopbackPortAccepts(m_nPort) && NBLoopbackPortAccepts(m_nLdapsPort)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A slapd that is merely slow must be gone before Start tries again, because the next one uses
    // the same database folder.
    Stop();
    return Fail("slapd did not listen within 15 s: " + ReadWholeFile(log));
}

bool NBSlapdFixture::Start(const std::string& peopleLdif) {
    if (!m_folder.Ok()) {
        return Fail("no temporary folder");
    }
    if (!WriteConfiguration(peopleLdif)) {
        return false;
    }
    // The ports are only probed, so another process can take one before slapd binds it; each
    // attempt therefore asks for a new pair. Two probes in a row may also return the same number,
    // which would not serve two listeners. After five failed launches, the error is that of the
    // last one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_nPort = NBFreeLoopbackPort();
        m_nLdapsPort = NBFreeLoopbackPort();
        if (m_nPort > 0 && m_nLdapsPort > 0 && m_nPort != m_nLdapsPort && Launch()) {
            return true;
        }
    }
    return false;
}

void NBSlapdFixture::Stop() {
    NBStopDaemon(m_nPid);
}
