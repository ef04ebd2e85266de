// The directory operations against a real slapd on loopback: binds simple
// and SASL, ldaps and StartTLS with the throw-away certificate, the backup
// URL, searches, and the user's bind as the entry found.

#include "accountserver/ldap/ldap_directory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/ldap/ldap_connection.h"
#include "accountserver/ldap/ldap_settings.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/log_test_support.h"
#include "model/users/hv_user.h"
#include "platform/process/child_process.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Passwords in clear, so that DIGEST-MD5 and CRAM-MD5 can check them;
// "hashed" keeps a hash, which only a simple bind can check.
const char* const kPeople = R"ldif(dn: uid=svc,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Service
sn: Account
uid: svc
userPassword: svc pw

dn: uid=alee,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Ann Lee
sn: Lee
givenName: Ann
uid: alee
mail: ann@nimbra.test
telephoneNumber: 555-1
mobile: 555-5
employeeType: Customer
o: Nimbra
userPassword: ann pw

dn: cn=Twin One,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Twin One
sn: One
uid: twin
userPassword: twin pw

dn: cn=Twin Two,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Twin Two
sn: Two
uid: twin
userPassword: twin pw

dn: uid=a*b,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Star
sn: Star
uid: a*b
userPassword: star pw

dn: uid=axb,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Axb
sn: Axb
uid: axb
userPassword: star pw

dn: uid=p(x)\5Cy,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Paren
sn: Paren
uid: p(x)\y
userPassword: paren pw

dn: uid=ren\C3\A9,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn:: UmVuw6k=
sn:: UmVuw6k=
uid:: cmVuw6k=
userPassword: rene pw

dn: uid=hashed,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Hashed
sn: Hashed
uid: hashed
userPassword: {SSHA}d3oqFt18RqGuZ4QHFCF0mim7asnUvWpX

)ldif";

const char* const kServiceDN = "uid=svc,ou=people,dc=nimbra,dc=test";
const char* const kAnnDN = "uid=alee,ou=people,dc=nimbra,dc=test";

NBSlapdFixture* g_pSlapd = nullptr;

class SlapdEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_slapd = std::make_unique<NBSlapdFixture>();
        ASSERT_TRUE(m_slapd->Start(kPeople)) << m_slapd->Error();
        g_pSlapd = m_slapd.get();
    }
    void TearDown() override {
        g_pSlapd = nullptr;
        m_slapd.reset();
    }

private:
    std::unique_ptr<NBSlapdFixture> m_slapd;
};

const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new SlapdEnvironment);

class LDAPDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_pSlapd, nullptr);
        CKHLDAPSettings settings;
        settings.m_strCACertFile.Assign(g_pSlapd->CACertFile().c_str());
        settings.m_nTimeoutSeconds = 5;
        SetLDAPSettings(settings);
    }
    void TearDown() override { SetLDAPSettings(CKHLDAPSettings()); }

    // The fixture's people, bound to as the service account (SASL).
    static std::unique_ptr<CHVLDAPServer> Server() {
        auto server = std::make_unique<CHVLDAPServer>();
        server->SetRecordID(4);
        server->SetName("Fixture");
        server->SetHost("127.0.0.1");
        server->SetPort(static_cast<int16_t>(g_pSlapd->Port()));
        server->SetBase(NBSlapdFixture::kPeopleDN);
        server->SetUserName("svc");
        server->SetUserDN(kServiceDN);
        server->SetPassword("svc pw");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        return server;
    }

    static int16_t Port() { return static_cast<int16_t>(g_pSlapd->Port()); }
    static int16_t LdapsPort() { return static_cast<int16_t>(g_pSlapd->LdapsPort()); }
};

std::string Str(const CNBString& text) {
    return std::string(text.GetText(), text.GetLength());
}

TEST_F(LDAPDirectoryTest, TestConnectionBindsWithTheAccountGiven) {
    struct Case {
        const char* m_pUserName;
        const char* m_pDN;
        const char* m_pPassword;
        int32_t m_nCode;
        std::string m_strText;
    };
    const std::vector<Case> cases = {
        {"", NBSlapdFixture::kAdminDN, NBSlapdFixture::kAdminPassword, 0, kLDAPUnencryptedText},
        {"", NBSlapdFixture::kAdminDN, "wrong", 49, "Invalid credentials"},
        {"svc", kServiceDN, "svc pw", 0, kLDAPUnencryptedText},
        {"svc", kServiceDN, "wrong", 49, "Invalid credentials"},
    };
    for (const Case& c : cases) {
        LDAPResult result;
        CNBString error;
        EXPECT_EQ(TestLDAPServerConnection(false, "127.0.0.1", Port(), c.m_pUserName, c.m_pDN,
                                           c.m_pPassword, result, error),
                  c.m_nCode == 0)
            << c.m_pDN;
        EXPECT_EQ(result.m_nCode, c.m_nCode);
        EXPECT_FALSE(result.m_bSASL);
        EXPECT_EQ(Str(error), c.m_strText);
    }
}

TEST_F(LDAPDirectoryTest, EncryptedConnectionsCheckTheCertificate) {
    struct Case {
        const char* m_pHost;
        bool m_bLdapsPort;
        bool m_bSecure;
        bool m_bRightCA;
        bool m_bVerify;
        bool m_bConnects;
        std::string m_strTextStart;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true, true, true, true, true, ""},
        {"ldap://127.0.0.1", false, true, true, true, true, ""},
        {"ldaps://127.0.0.1", true, false, true, true, true, ""},
        {"127.0.0.1", true, true, false, true, false, "Unable to connect to the LDAP server: "},
        {"ldap://127.0.0.1", false, true, false, true, false, "StartTLS failed: "},
        {"ldap://127.0.0.1", false, true, false, false, true, ""},
    };
    for (const Case& c : cases) {
        CKHLDAPSettings settings;
        settings.m_strCACertFile.Assign(
            (c.m_bRightCA ? g_pSlapd->CACertFile() : g_pSlapd->OtherCACertFile()).c_str());
        settings.m_bTLSVerify = c.m_bVerify;
        settings.m_nTimeoutSeconds = 5;
        SetLDAPSettings(settings);
        LDAPResult result;
        CNBString error;
        const bool connected = TestLDAPServerConnection(
            c.m_bSecure, c.m_pHost, c.m_bLdapsPort ? LdapsPort() : Port(), "",
            NBSlapdFixture::kAdminDN, NBSlapdFixture::kAdminPassword, result, error);
        EXPECT_EQ(connected, c.m_bConnects) << c.m_pHost << " " << Str(error);
        EXPECT_EQ(Str(error).substr(0, c.m_strTextStart.size()), c.m_strTextStart) << Str(error);
        if (c.m_bConnects) {
            EXPECT_EQ(Str(error), "");
        }
    }
}

TEST_F(LDAPDirectoryTest, ACAFileTheLibraryCannotReadStopsBeforeAnythingIsSent) {
    CKHLDAPSettings settings;
    settings.m_strCACertFile.Assign("/nonexistent/ca.pem");
    SetLDAPSettings(settings);
    LDAPResult result;
    CNBString error;
    EXPECT_FALSE(TestLDAPServerConnection(true, "127.0.0.1", LdapsPort(), "",
                                          NBSlapdFixture::kAdminDN, NBSlapdFixture::kAdminPassword,
                                          result, error));
    EXPECT_EQ(Str(error).rfind("The LDAP library refused the TLS setting LDAP_OPT_X_TLS_NEWCTX", 0),
              0u)
        << Str(error);
}

// A peer that takes the connection and never answers ends in the time-out
// of the settings, not in a wait without end.
TEST_F(LDAPDirectoryTest, ASilentServerEndsInTheTimeOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    CKHLDAPSettings settings;
    settings.m_nTimeoutSeconds = 1;
    SetLDAPSettings(settings);
    LDAPResult result;
    CNBString error;
    EXPECT_FALSE(TestLDAPServerConnection(
        false, "127.0.0.1", static_cast<int16_t>(ntohs(address.sin_port)), "",
        NBSlapdFixture::kAdminDN, NBSlapdFixture::kAdminPassword, result, error));
    EXPECT_EQ(result.m_nCode, LDAP_TIMEOUT) << Str(error);
    ::close(listener);
}

TEST_F(LDAPDirectoryTest, AClosedPrimaryPortReachesTheBackupInOneCall) {
    std::unique_ptr<CHVLDAPServer> server = Server();
    server->SetPort(static_cast<int16_t>(NBSlapdFixture::ClosedPort()));
    server->SetBackupHost("127.0.0.1");
    server->SetBackupPort(Port());
    std::unique_ptr<CHVLDAPDataRecord> record;
    LDAPResult result;
    CNBString error;
    ASSERT_TRUE(FindLDAPUserByUsername(*server, "alee", record, &result, error)) << Str(error);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Str(record->GetCommonName()->GetFirstValue()), "Ann Lee");

    server->SetBackupHost("");
    EXPECT_FALSE(FindLDAPUserByUsername(*server, "alee", record, &result, error));
    EXPECT_EQ(result.m_nCode, -1);
}

TEST_F(LDAPDirectoryTest, FindGivesTheOneEntryOfAUserName) {
    std::unique_ptr<CHVLDAPServer> server = Server();
    std::unique_ptr<CHVLDAPDataRecord> record;
    LDAPResult result;
    CNBString error;
    ASSERT_TRUE(FindLDAPUserByUsername(*server, "alee", record, &result, error)) << Str(error);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetServerId(), 4);
    CHVUser user;
    ASSERT_TRUE(record->CopyToUser(user, true, error)) << Str(error);
    EXPECT_EQ(Str(user.GetLoginName()), "alee");
    EXPECT_EQ(Str(user.GetFirstName()), "Ann");
    EXPECT_TRUE(user.IsCustomer());
    EXPECT_EQ(Str(user.GetCompany()), "Nimbra");
    EXPECT_EQ(Str(user.GetPhones().GetEntry(2)->GetText()), "555-5");
    EXPECT_EQ(Str(user.GetEmails().GetEntry(1)->GetText()), "ann@nimbra.test");

    // A name with no entry is a success without a record.
    EXPECT_TRUE(FindLDAPUserByUsername(*server, "nobody", record, &result, error));
    EXPECT_EQ(record, nullptr);

    // Several entries: none is taken, and the warning names the count.
    nb_log_test::LogCapture log;
    EXPECT_TRUE(FindLDAPUserByUsername(*server, "twin", record, &result, error));
    EXPECT_EQ(record, nullptr);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("3 "), std::string::npos);
    EXPECT_NE(lines[0].find("2 entries for the user name \"twin\""), std::string::npos) << lines[0];
}

TEST_F(LDAPDirectoryTest, ASecureServerIsSearchedAndBoundOverTLS) {
    for (const bool startTLS : {false, true}) {
        std::unique_ptr<CHVLDAPServer> server = Server();
        server->SetSecure(true);
        server->SetHost(startTLS ? "ldap://127.0.0.1" : "127.0.0.1");
        server->SetPort(startTLS ? Port() : LdapsPort());
        LDAPResult result;
        CNBString error;
        EXPECT_TRUE(AuthenticateLDAPUser(*server, "alee", "ann pw", result, error)) << Str(error);
        std::unique_ptr<CHVLDAPDataRecord> record;
        ASSERT_TRUE(FindLDAPUserByUsername(*server, "alee", record, &result, error)) << Str(error);
        EXPECT_NE(record, nullptr);
    }
}

TEST_F(LDAPDirectoryTest, QueryKeepsWildcardsAndStopsAtItsSizeLimit) {
    std::unique_ptr<CHVLDAPServer> server = Server();
    CHVLDAPDataRecordList records;
    LDAPResult result;
    CNBString error;
    ASSERT_TRUE(QueryLDAPServer(*server, "Ann", "", nullptr, records, result, error)) << Str(error);
    ASSERT_EQ(records.GetEntryCount(), 1);
    EXPECT_EQ(Str(records.GetAt(1)->GetAttributes().FindAttribute("uid")->GetFirstValue()), "alee");

    records.EmptyListAndDeleteContents();
    ASSERT_TRUE(QueryLDAPServer(*server, "Tw*", "", nullptr, records, result, error));
    EXPECT_EQ(records.GetEntryCount(), 2);

    records.EmptyListAndDeleteContents();
    const int32_t limit = 2;
    ASSERT_TRUE(QueryLDAPServer(*server, "*", "", &limit, records, result, error));
    EXPECT_EQ(result.m_nCode, 4);
    EXPECT_EQ(Str(error), "LDAP search result limit reached");
    EXPECT_EQ(records.GetEntryCount(), 2);
}

TEST_F(LDAPDirectoryTest, AuthenticationBindsAsTheEntryFound) {
    struct Case {
        const char* m_pUserName;
        const char* m_pPassword;
        int32_t m_nCode;
    };
    const std::vector<Case> cases = {
        {"alee", "ann pw", 0},
        {"alee", "wrong", 49},
        {"alee", "", 49},
        {"nobody", "x", 32},
        {"twin", "twin pw", 49},
        // Filter characters match only literally: "a*b" is not also "axb".
        {"a*b", "star pw", 0},
        {"p(x)\\y", "paren pw", 0},
        {"ren\xe9", "rene pw", 0},
        // DIGEST-MD5 is listed and cannot check a hash; its refusal is final.
        {"hashed", "hashed pw", 49},
    };
    for (const Case& c : cases) {
        nb_log_test::LogCapture log;
        LDAPResult result;
        CNBString error;
        EXPECT_EQ(AuthenticateLDAPUser(*Server(), c.m_pUserName, c.m_pPassword, result, error),
                  c.m_nCode == 0)
            << c.m_pUserName << ": " << Str(error);
        EXPECT_EQ(result.m_nCode, c.m_nCode) << c.m_pUserName;
        EXPECT_EQ(log.Lines().size(), std::string(c.m_pUserName) == "twin" ? 1u : 0u)
            << c.m_pUserName;
    }
    // The hashed password is right: a simple bind with the DN takes it.
    LDAPResult result;
    CNBString error;
    EXPECT_TRUE(TestLDAPServerConnection(false, "127.0.0.1", Port(), "",
                                         "uid=hashed,ou=people,dc=nimbra,dc=test", "hashed pw",
                                         result, error))
        << Str(error);
}

// Each call has its own connection and SASL context: threads may log on at
// the same time.
TEST_F(LDAPDirectoryTest, ThreadsAuthenticateSideBySide) {
    std::unique_ptr<CHVLDAPServer> server = Server();
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&server, &accepted] {
            for (int i = 0; i < 3; ++i) {
                LDAPResult result;
                CNBString error;
                if (AuthenticateLDAPUser(*server, "alee", "ann pw", result, error)) {
                    ++accepted;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(accepted.load(), 12);
}

// A run of this program whose SASL client has only the plug-ins of
// SASL_PATH: slapd still lists DIGEST-MD5 and CRAM-MD5, so the client's
// missing ones answer "no mechanism", the one case that moves on.
const char* const kHashedCodeVariable = "NIMBRA_TEST_HASHED_LOGON_CODE";

TEST_F(LDAPDirectoryTest, ChildRunLogsOnWithTheMechanismsItHas) {
    const char* expected = std::getenv(kHashedCodeVariable);
    if (!expected) {
        GTEST_SKIP() << "run by OnlyAMissingMechanismMovesOnToTheNext";
    }
    LDAPResult result;
    CNBString error;
    EXPECT_TRUE(AuthenticateLDAPUser(*Server(), "alee", "ann pw", result, error)) << Str(error);
    AuthenticateLDAPUser(*Server(), "hashed", "hashed pw", result, error);
    EXPECT_EQ(result.m_nCode, std::atoi(expected)) << Str(error);
}

TEST_F(LDAPDirectoryTest, OnlyAMissingMechanismMovesOnToTheNext) {
    if (std::getenv(kHashedCodeVariable)) {
        GTEST_SKIP();
    }
    const std::string plugins = "/usr/lib/" NIMBRA_TEST_MULTIARCH "/sasl2/";
    if (!std::filesystem::exists(plugins + "libcrammd5.so")) {
        GTEST_SKIP() << "no SASL plug-ins at " << plugins;
    }
    // Without DIGEST-MD5 the bind is CRAM-MD5's, which cannot check a hash
    // either; without both it is a simple bind, which can.
    struct Case {
        const char* m_pPlugin;
        const char* m_pHashedCode;
    };
    for (const Case& c : {Case{"libcrammd5.so", "49"}, Case{"libplain.so", "0"}}) {
        NBTempFolder folder;
        std::filesystem::create_symlink(plugins + c.m_pPlugin, folder.Path(c.m_pPlugin));
        CNBChildProcess::Options options;
        options.m_arguments = {
            std::filesystem::read_symlink("/proc/self/exe").string(),
            "--gtest_filter=LDAPDirectoryTest.ChildRunLogsOnWithTheMechanismsItHas"};
        options.m_environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "SASL_PATH=" + folder.Root(),
                                 std::string(kHashedCodeVariable) + "=" + c.m_pHashedCode,
                                 "TMPDIR=" + folder.Root()};
        options.m_nMemoryBytes = 0;
        options.m_nTimeoutMs = 60000;
        options.m_nMaxOutputBytes = 64 * 1024;
        const CNBChildProcess::Result run = CNBChildProcess::Run(options);
        EXPECT_EQ(run.m_outcome, CNBChildProcess::Outcome::Exited) << c.m_pPlugin;
        EXPECT_EQ(run.m_nExitCode, 0) << c.m_pPlugin << "\n" << run.m_strOutput << run.m_strError;
        EXPECT_NE(run.m_strOutput.find("[  PASSED  ] 1 test"), std::string::npos)
            << run.m_strOutput;
    }
}

TEST_F(LDAPDirectoryTest, SaslMechanismsCheckThePasswordThemselves) {
    const CKHLDAPSettings settings = GetLDAPSettings();
    for (const char* mechanism : {"DIGEST-MD5", "CRAM-MD5"}) {
        for (const auto& [password, code] :
             std::vector<std::pair<std::string, int32_t>>{{"ann pw", 0}, {"wrong", 49}}) {
            nb_ldap::NBLDAPSession session;
            nb_ldap::NBLDAPTarget target;
            target.m_strHost.Assign("127.0.0.1");
            target.m_nPort = Port();
            ASSERT_EQ(nb_ldap::OpenLDAPConnection(session, target, settings).m_nCode, 0);
            const LDAPResult result = nb_ldap::SASLBind(session.m_ld.get(), session.m_sasl,
                                                        mechanism, {"alee", kAnnDN, password});
            EXPECT_EQ(result.m_nCode, code) << mechanism << " " << password;
            EXPECT_FALSE(result.m_bSASL) << mechanism;
            if (code == 0) {
                // The connection carries on in clear after the bind.
                std::vector<std::string> mechanisms;
                EXPECT_TRUE(
                    nb_ldap::GetSupportedSASLMechanisms(session.m_ld.get(), mechanisms, settings));
                EXPECT_FALSE(mechanisms.empty());
            }
        }
    }
}

}  // namespace
