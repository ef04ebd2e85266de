// The account cache against a real directory: the resynchronisation copies
// the entries into their users, flags the users it cannot confirm and
// clears the flag once they are confirmed again; the start-up check does
// the same and warns of servers that get passwords unencrypted.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "accountserver/app/kh_connected_products.h"
#include "accountserver/app/kh_server_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/ldap/ldap_settings.h"
#include "accountserver/protocol/account_messages.h"
#include "common/log_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The two twin entries have different names but the same uid, so a lookup of "twin" by uid finds
// two. The login "ghost" used below has no entry here at all. The svc entry is the account the
// server configuration binds as, with the same password as in Server().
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
)ldif";

// One cache on one folder, its database released when it ends.
struct OpenCache {
    // Initialize's answer is kept in a member because a constructor cannot return it; a test
    // asserts on opened before it touches the cache.
    explicit OpenCache(const NBTempFolder& folder) : cache(host) {
        opened = cache.Initialize(kConnectionTypeNative, folder.Root().c_str(), true);
    }
    // The body of a destructor runs before the members go, so the cache is still whole here.
    // Closing comes first, then the cleanup. The resynchronisation test depends on this release,
    // as it opens the same folder a second time.
    ~OpenCache() {
        cache.GetDatabase().Close();
        cache.GetDatabase().CleanupForConversionUpgradeMove();
    }
    // Looks the user up afresh on each call, so a caller sees the state after the latest
    // resynchronisation. The position the search reports through its second argument is dropped.
    const CHVUser* User(int32_t id) const {
        ArrayIndexT at = 0;
        return cache.GetUsers().FindUserByRecordID(id, at);
    }
    // Tests one bit of the reserved value, whatever the other bits hold. The id must belong to a
    // user in the cache, because the found pointer is used directly.
    bool HasIssue(int32_t id) const {
        return (User(id)->GetReserved() & CKeyholmDbCache::kLDAPIssueBit) != 0;
    }
    // The host has to stay declared before the cache: members are built in this order and
    // destroyed in reverse, and the cache is constructed from the host.
    NBKHTestDbHost host;
    CKeyholmDbCache cache;
    bool opened = false;
};

class LDAPCacheTest : public ::testing::Test {
protected:
    // One directory server is shared by the tests of the suite, hence the static pointer. It is
    // created here and deleted after the last test.
    static void SetUpTestSuite() {
        s_slapd = new NBSlapdFixture;
        ASSERT_TRUE(s_slapd->Start(kPeople)) << s_slapd->Error();
    }
    static void TearDownTestSuite() {
        delete s_slapd;
        s_slapd = nullptr;
    }
    // These settings live outside the fixture, so TearDown puts default ones back and nothing of
    // this test's certificate file or timeout reaches a later one.
    void SetUp() override {
        CKHLDAPSettings settings;
        settings.m_strCACertFile.Assign(s_slapd->CACertFile().c_str());
        settings.m_nTimeoutSeconds = 5;
        SetLDAPSettings(settings);
    }
    void TearDown() override { SetLDAPSettings(CKHLDAPSettings()); }

    static std::unique_ptr<CHVLDAPServer> Server(int port) {
        auto server = std::make_unique<CHVLDAPServer>();
        server->SetName("Fixture");
        server->SetHost("127.0.0.1");
        server->SetPort(static_cast<int16_t>(port));
        server->SetBase(NBSlapdFixture::kPeopleDN);
        server->SetUserName("svc");
        server->SetUserDN("uid=svc,ou=people,dc=nimbra,dc=test");
        server->SetPassword("svc pw");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        return server;
    }
    // The cache's one server, at this port; its record id.
    static int32_t SetServer(CKeyholmDbCache& cache, int port) {
        // When the cache already has a server, the new record takes over its id. Users link to a
        // server by that id, so moving it from the closed port to the real one keeps their links
        // valid. Positions in the server list count from 1.
        CHVLDAPServerList list;
        std::unique_ptr<CHVLDAPServer> server = Server(port);
        if (cache.GetLDAPServers().GetCount() > 0) {
            server->SetRecordID(cache.GetLDAPServers().GetServerAt(1)->GetRecordID());
        }
        // The list takes the raw pointer, and the unique_ptr gives it up in the same step, so it
        // is not deleted twice.
        list.AddItem(server.release());
        EXPECT_EQ(cache.SaveLDAPServerList(list), 0);
        return cache.GetLDAPServers().GetServerAt(1)->GetRecordID();
    }
    // The last name "Before" matches no entry in the directory, so a test can tell from it whether
    // the entry was copied into the user. The id starts at -1, which callers use to notice a save
    // that gave none.
    static int32_t SaveLinked(CKeyholmDbCache& cache, const char* login, const char* first,
                              int32_t serverId) {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(first);
        user.SetLastName("Before");
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetLdapServerId(serverId);
        int32_t id = -1;
        EXPECT_EQ(cache.SaveUser(&user, &id), 0) << login;
        return id;
    }
    // Searches the lines captured since the fixture was built, so a match may come from an earlier
    // step of the same test.
    bool Logged(const std::string& text) const {
        const std::vector<std::string> lines = m_log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    static NBSlapdFixture* s_slapd;
    nb_log_test::LogCapture m_log;
    NBTempFolder m_folder;
};

NBSlapdFixture* LDAPCacheTest::s_slapd = nullptr;

// Three users cover the three outcomes: alee has one entry, ghost none and twin two. They pass
// through an unreachable server, a reachable one and a restart.
TEST_F(LDAPCacheTest, TheResyncCopiesEntriesFlagsTheUnconfirmedAndClearsTheFlagAgain) {
    int32_t ann = -1;
    int32_t ghost = -1;
    int32_t twin = -1;
    {
        // The inner block ends this cache before the folder is opened again below.
        OpenCache open(m_folder);
        ASSERT_TRUE(open.opened);
        CKeyholmDbCache& cache = open.cache;
        CKHDbOptions options;
        ASSERT_TRUE(cache.ReadKHDbOptions(options));
        options.SetLDAPSupportMode(kKHLDAPSupportBoth);
        ASSERT_EQ(cache.SaveKHDbOptions(options), 0);
        // First nobody answers: every linked user is flagged.
        const int32_t serverId = SetServer(cache, NBSlapdFixture::ClosedPort());
        ann = SaveLinked(cache, "alee", "Someone", serverId);
        ghost = SaveLinked(cache, "ghost", "Ghost", serverId);
        twin = SaveLinked(cache, "twin", "Twin", serverId);
        ASSERT_TRUE(ann >= 0 && ghost >= 0 && twin >= 0);
        EXPECT_TRUE(cache.ResyncLDAPUsers());
        EXPECT_TRUE(open.HasIssue(ann) && open.HasIssue(ghost) && open.HasIssue(twin));
        // With no answer from the server the user is flagged but the stored fields stay as they
        // were.
        EXPECT_EQ(open.User(ann)->GetFirstName(), "Someone");

        SetServer(cache, s_slapd->Port());
        EXPECT_TRUE(cache.ResyncLDAPUsers());
        const CHVUser* user = open.User(ann);
        EXPECT_FALSE(open.HasIssue(ann));
        EXPECT_EQ(user->GetFirstName(), "Ann");
        EXPECT_EQ(user->GetLastName(), "Lee");
        EXPECT_TRUE(user->IsCustomer());
        EXPECT_EQ(user->GetCompany(), "Nimbra");
        // An assertion that stops the test, since the entry at position 1 is read next.
        ASSERT_GE(user->GetPhones().GetCount(), 1u);
        EXPECT_EQ(user->GetPhones().GetEntry(1)->GetText(), "555-1");
        EXPECT_EQ(user->GetPhones().GetEntry(1)->GetType(), 1);
        // Not found, and found twice: flagged, the twin's data not taken.
        EXPECT_TRUE(open.HasIssue(ghost));
        EXPECT_TRUE(open.HasIssue(twin));
        EXPECT_EQ(open.User(twin)->GetLastName(), "Before");
        EXPECT_TRUE(Logged("holds 2 entries for the user name \"twin\""));
        // The resynchronisation has to give back whatever cache guards it took on this thread.
        EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 0);
    }
    // The next start checks the same way, and warns of the plain server.
    OpenCache restarted(m_folder);
    ASSERT_TRUE(restarted.opened);
    EXPECT_FALSE(restarted.HasIssue(ann));
    EXPECT_TRUE(restarted.HasIssue(ghost));
    EXPECT_TRUE(restarted.HasIssue(twin));
    EXPECT_EQ(restarted.User(ann)->GetFirstName(), "Ann");
    EXPECT_TRUE(Logged("3 Passwords travel unencrypted to the LDAP server \"Fixture\""));
}

// A product server's user linked to the directory logs on by binding as
// itself; no cache guard is held during the bind.
TEST_F(LDAPCacheTest, AnLDAPUserLogsOnThroughAProductServerByBindingToTheDirectory) {
    OpenCache open(m_folder);
    ASSERT_TRUE(open.opened);
    CKeyholmDbCache& cache = open.cache;
    CKHDbOptions options;
    ASSERT_TRUE(cache.ReadKHDbOptions(options));
    options.SetLDAPSupportMode(kKHLDAPSupportBoth);
    ASSERT_EQ(cache.SaveKHDbOptions(options), 0);
    const int32_t serverId = SetServer(cache, s_slapd->Port());
    SaveLinked(cache, "alee", "Ann", serverId);
    // The cache has a single server, so an id 100 above its own belongs to none and the user's
    // link leads nowhere.
    SaveLinked(cache, "lost", "Lost", serverId + 100);

    CKHConnectedProductList products;
    CKHServerSession session(products);
    session.SetKHDbCache(&cache);
    session.SetClientAddress("10.0.0.5");
    session.SetFailedLogonDelay(nullptr);
    // Each call sends a new request through the same session and reduces the answer to its status
    // number: 0 for a logon, 4 for a wrong password and 3 for an unknown user.
    auto logon = [&](const char* login, const char* password) {
        CKHRequestUserLogon request;
        request.m_strLoginName = login;
        request.m_strPassword = password;
        return static_cast<int>(session.HandleRequest(request)->GetStatus());
    };
    EXPECT_EQ(logon("alee", "ann pw"), 0);
    // Only the letter case differs from the stored password, and the bind fails. The 49 looked for
    // in the log is LDAP's result code for invalid credentials.
    EXPECT_EQ(logon("alee", "ANN PW"), 4);
    EXPECT_TRUE(
        Logged("A user's attempt to log into the database from [10.0.0.5] failed due to "
               "the following "));
    EXPECT_TRUE(Logged(" error code 49: "));
    // Its server's configuration is gone: refused as unknown, without a line.
    const size_t before = m_log.Lines().size();
    EXPECT_EQ(logon("lost", "x"), 3);
    EXPECT_EQ(m_log.Lines().size(), before);
}

}  // namespace
