// The administration session on a real native account database: the logon
// cases by user, peer address and flags, the failed-logon delay per address,
// the state gate and the requests a not-logged-on or must-change session
// may make, and the export's right and temporary file.

#include "accountserver/app/kh_admin_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace kh_admin_session_test {

// Each test gets a fresh fixture, so a fresh database in its own temp folder. m_cache is built on
// m_host and works in m_folder, so both are declared before it and are destroyed after it.
class KHAdminSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true));
        // The clock stands still and the sleep only records its milliseconds in m_slept. A test
        // therefore never really waits, and two delays can be compared exactly.
        m_delay.SetClockForTest([] { return int64_t{1000000}; },
                                [this](int32_t ms) { m_slept.push_back(ms); });
        AddUser("ann", "");
        // The second argument is the list of denied commands. As the tests below show, "1" takes
        // away import and export, "2" leaves user administration only, "1,2" refuses the logon
        // itself, and an empty list gives every right.
        AddUser("ben", "1,2");
        AddUser("cat", "1");
        AddUser("dan", "", [](CHVUser& user) { user.SetMustChangePassword(true); });
        // The edit runs after AddUser has set its defaults, so this false replaces the true set
        // there.
        AddUser("fay", "", [](CHVUser& user) { user.SetEnabled(false); });
        {
            // The order matters here. The directory server is saved first so that it has a record
            // ID, lin is saved with that ID, and then an empty list replaces the servers. That
            // leaves lin linked to a configuration that no longer exists.
            CKHDbOptions options;
            ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
            options.SetLDAPSupportMode(kKHLDAPSupportBoth);
            ASSERT_EQ(m_cache.SaveKHDbOptions(options), 0);
            CHVLDAPServerList servers;
            auto server = std::make_unique<CHVLDAPServer>();
            server->SetName("Gone");
            server->SetHost("127.0.0.1");
            servers.AddItem(server.release());
            ASSERT_EQ(m_cache.SaveLDAPServerList(servers), 0);
            // Positions in the server list count from 1, so this is the one server just saved.
            const int32_t serverId = m_cache.GetLDAPServers().GetServerAt(1)->GetRecordID();
            AddUser("lin", "", [serverId](CHVUser& user) { user.SetLdapServerId(serverId); });
            CHVLDAPServerList none;
            ASSERT_EQ(m_cache.SaveLDAPServerList(none), 0);
        }
        // Saved and then deleted, so the logon table can show that a deleted user gets status 3,
        // the same as a name that never existed.
        const int32_t eve = AddUser("eve", "");
        ASSERT_EQ(m_cache.DeleteUser(eve, 0), 0);
    }
    // TearDown runs before the members are destroyed, so the database is closed while its temp
    // folder still exists.
    void TearDown() override { m_cache.GetDatabase().Close(); }

    // A default argument takes no part in template deduction, so Edit needs a default type of its
    // own. A lambda without captures converts to that function pointer, while lin's capturing
    // lambda is deduced as its own type.
    template <class Edit = void (*)(CHVUser&)>
    int32_t AddUser(
        const char* login, const char* denied, Edit edit = [](CHVUser&) {}) {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(login);
        user.SetLastName("Admin");
        user.SetPassword("Harbour7");
        user.SetEnabled(true);
        user.SetCommandsDenied(denied);
        edit(user);
        // A failed save is reported without ending the test, and the caller then gets whatever
        // SaveUser left in id, which starts as -1.
        int32_t id = -1;
        EXPECT_EQ(m_cache.SaveUser(&user, &id), 0) << login;
        return id;
    }
    // The session gets plain pointers to the fixture's cache and delay, so it must not outlive the
    // fixture. Sessions made here share one m_delay, which is how failures in one session can
    // count for the next one from the same address.
    std::unique_ptr<CKHAdminSession> NewSession(const char* address) {
        auto session = std::make_unique<CKHAdminSession>();
        session->SetKHDbCache(&m_cache);
        session->SetClientAddress(address);
        session->SetFailedLogonDelay(&m_delay);
        return session;
    }
    // The logon goes through HandleRequest like any other request, so the gates for state and for
    // an existing logon are tested too. With location set, the logon asks for a session that edits
    // the database location.
    static std::unique_ptr<CNBRequestResponse> Logon(CKHAdminSession& session, const char* login,
                                                     const char* password, bool checkExpiry,
                                                     bool location = false) {
        CKHRequestAdminLogon logon;
        logon.m_strLoginName = login;
        logon.m_strPassword = password;
        logon.m_bCheckPasswordExpiry = checkExpiry;
        logon.m_bServerDbLocationSession = location;
        return session.HandleRequest(logon);
    }
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    CKeyholmDbCache m_cache{m_host};
    CNBFailedLogonDelay m_delay{100};
    std::vector<int32_t> m_slept;
};

}  // namespace kh_admin_session_test

using namespace kh_admin_session_test;

// Each row checks the status, the text and whether the session ends up with a user. The last two
// columns are compared just for successful logons of ordinary users.
TEST_F(KHAdminSessionTest, LogonCasesByUserAddressAndFlags) {
    struct Case {
        const char* login;
        const char* password;
        const char* address;
        bool checkExpiry;
        uint8_t status;
        const char* text;
        bool importExport;
        bool changePending;
    };
    // The first row logs on with HARBOUR7 although Harbour7 is stored, so letter case does not
    // count, while Harbour8 gives 4. The two rows for dan differ in checkExpiry alone: with the
    // check he gets 148 and no session, without it he gets 0 and a session whose password change
    // is pending.
    const Case cases[] = {
        {"ann", "HARBOUR7", "10.0.0.1", true, 0, "", true, false},
        {"ann", "Harbour8", "10.0.0.1", true, 4, "", false, false},
        {"nobody", "Harbour7", "10.0.0.1", true, 3, "", false, false},
        {"ben", "Harbour7", "10.0.0.1", true, 135,
         "You do not have permission to log in to the keyholm admin utility.", false, false},
        {"cat", "Harbour7", "10.0.0.1", true, 0, "", false, false},
        {"dan", "Harbour7", "10.0.0.1", true, 148, "", false, false},
        {"dan", "Harbour7", "10.0.0.1", false, 0, "", true, true},
        {"eve", "Harbour7", "10.0.0.1", true, 3, "", false, false},
        {"fay", "Harbour7", "10.0.0.1", true, 108, "", false, false},
        // An LDAP-linked user whose configuration is gone.
        {"lin", "Harbour7", "10.0.0.1", true, 3, "", false, false},
        {kKHBuiltInAdministrator, "", "10.0.0.1", true, 4, "", false, false},
        {kKHBuiltInAdministrator, "", "127.0.0.1", true, 0, "", false, false},
    };
    for (const Case& c : cases) {
        // A new session for each row is needed because one that has logged on answers a further
        // logon with 5.
        auto session = NewSession(c.address);
        std::unique_ptr<CNBRequestResponse> answer =
            Logon(*session, c.login, c.password, c.checkExpiry);
        SCOPED_TRACE(std::string(c.login) + " from " + c.address);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        // A record ID other than 0 marks a logged-on session, so it must be there exactly when the
        // status is 0.
        EXPECT_EQ(session->GetUserRecordID() != 0, c.status == 0);
        // The built-in administrator is left out, so the false values in its last two columns are
        // fillers and state nothing about its rights.
        if (c.status == 0 && std::string(c.login) != kKHBuiltInAdministrator) {
            EXPECT_EQ(session->IsImportExportAllowed(), c.importExport);
            EXPECT_EQ(session->IsPasswordChangePending(), c.changePending);
            EXPECT_STREQ(session->GetLoginText().GetText(), c.login);
        }
    }
}

// The login name is the same throughout and just the address changes, so the test shows that
// failures are counted by address and not by user.
TEST_F(KHAdminSessionTest, FailedLogonsWaitLongerPerAddressOnly) {
    auto first = NewSession("10.0.0.1");
    Logon(*first, "ann", "wrong", true);
    Logon(*first, "ann", "wrong", true);
    auto other = NewSession("10.0.0.2");
    Logon(*other, "ann", "wrong", true);
    // One recorded wait per failed logon. This has to be an ASSERT because the next lines index
    // the vector.
    ASSERT_EQ(m_slept.size(), 3u);
    EXPECT_GT(m_slept[1], m_slept[0]);
    EXPECT_EQ(m_slept[2], m_slept[0]);
    // The right password clears the address.
    Logon(*first, "ann", "Harbour7", true);
    Logon(*first, "ann", "wrong", true);
    EXPECT_EQ(m_slept.back(), m_slept[0]);
}

// Without a logon the handshake is answered with 0 and the user list with 5. A second logon on the
// same session also gets 5, so the text is what tells the two refusals apart.
TEST_F(KHAdminSessionTest, ANotLoggedOnSessionServesOnlyTheHandshakeAndTheLogon) {
    auto session = NewSession("10.0.0.1");
    CNBRequestHandshake handshake;
    EXPECT_EQ(session->HandleRequest(handshake)->GetStatus(), 0);
    CKHRequestAdminUserList users;
    std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(users);
    EXPECT_EQ(answer->GetStatus(), 5);
    EXPECT_STREQ(answer->GetMessageText().GetText(), "Session not logged in.");
    ASSERT_EQ(Logon(*session, "ann", "Harbour7", true)->GetStatus(), 0);
    answer = Logon(*session, "ann", "Harbour7", true);
    EXPECT_EQ(answer->GetStatus(), 5);
    EXPECT_STREQ(answer->GetMessageText().GetText(), "Admin Session already logged in.");
    // The request object refused earlier is now served, which also shows that the refused second
    // logon did not end the session.
    EXPECT_EQ(session->HandleRequest(users)->GetStatus(), 0);
}

TEST_F(KHAdminSessionTest, AMustChangeSessionServesOnlyItsOwnPasswordChange) {
    auto session = NewSession("10.0.0.1");
    // The expiry check has to be off here, because with it on dan's logon is refused with 148 and
    // there would be no session to test.
    ASSERT_EQ(Logon(*session, "dan", "Harbour7", false)->GetStatus(), 0);
    CKHRequestAdminUserList users;
    // No command is denied to dan, so this refusal comes from the pending password change and not
    // from a missing right.
    EXPECT_EQ(session->HandleRequest(users)->GetStatus(), 148);
    CKHRequestChangePassword other;
    other.m_strLoginName = "ann";
    other.m_strPassword = "Tideway42";
    EXPECT_EQ(session->HandleRequest(other)->GetStatus(), 148);
    // The status alone would not show that nothing was written, so ann's stored password is
    // compared as well.
    EXPECT_STREQ(m_cache.GetUsers().FindUserByLoginName("ann")->GetPassword().GetText(),
                 "Harbour7");
    CKHRequestChangePassword own;
    own.m_strLoginName = "dan";
    own.m_strPassword = "Tideway42";
    EXPECT_EQ(session->HandleRequest(own)->GetStatus(), 0);
    // The change has to clear two flags: the one in this session, which lets the next request
    // through, and the one in the stored user, which would otherwise hold him up at his next
    // logon.
    EXPECT_FALSE(session->IsPasswordChangePending());
    EXPECT_FALSE(m_cache.GetUsers().FindUserByLoginName("dan")->MustChangePassword());
    EXPECT_EQ(session->HandleRequest(users)->GetStatus(), 0);
}

// These sessions are not logged on, yet the user list is refused with 15 and the text of the
// state, not with 5. The state is therefore checked before the logon. The last row shows that a
// logon still passes while a restart is pending.
TEST_F(KHAdminSessionTest, TheStateGateRefusesWithItsText) {
    struct Case {
        int32_t state;
        int16_t type;
        uint8_t status;
        const char* text;
    };
    const Case cases[] = {
        {CKHAdminSession::kStateDbLocation, kMsgTypeKHAdminUserList, 15,
         "This command is not supported while logged in to edit the server database location."},
        {CKHAdminSession::kStateRestartPending, kMsgTypeKHAdminUserList, 15,
         "Users cannot login to this server until it is restarted."},
        {CKHAdminSession::kStateConversionStatus, kMsgTypeKHAdminUserList, 15,
         "This command is not supported while the server database is being converted."},
        {CKHAdminSession::kStateRestartPending, kMsgTypeKHAdminLogon, 0, ""},
    };
    for (const Case& c : cases) {
        auto session = NewSession("10.0.0.1");
        session->SetState(c.state);
        std::unique_ptr<CNBRequestResponse> answer;
        if (c.type == kMsgTypeKHAdminLogon) {
            answer = Logon(*session, "ann", "Harbour7", true);
        } else {
            CKHRequestAdminUserList users;
            answer = session->HandleRequest(users);
        }
        SCOPED_TRACE(c.state);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
    }
}

TEST_F(KHAdminSessionTest, ALocationLogonWithoutADatabaseOnlyFromThisComputer) {
    for (const char* address : {"127.0.0.1", "10.0.0.1"}) {
        // This session has neither a cache nor a delay set, so the logon has to manage without
        // both.
        CKHAdminSession session;
        session.SetClientAddress(address);
        std::unique_ptr<CNBRequestResponse> answer = Logon(session, "x", "y", false, true);
        const bool local = std::string(address) == "127.0.0.1";
        EXPECT_EQ(answer->GetStatus(), local ? 0 : 1) << address;
        EXPECT_EQ(session.GetState(), local ? CKHAdminSession::kStateDbLocation : 0);
    }
    // Once there is a database the user and password are checked, and a remote address is accepted
    // too. The failed attempt leaves the session free to try again.
    auto session = NewSession("10.0.0.1");
    EXPECT_EQ(Logon(*session, "ann", "wrong", false, true)->GetStatus(), 4);
    EXPECT_EQ(Logon(*session, "ann", "Harbour7", false, true)->GetStatus(), 0);
    // A location session shows this fixed text in place of the login name that was used.
    EXPECT_STREQ(session->GetLoginText().GetText(), "Set Db Location Session");
}

TEST_F(KHAdminSessionTest, TheExportNeedsTheRightAndSendsATemporaryFileOnce) {
    auto limited = NewSession("10.0.0.1");
    ASSERT_EQ(Logon(*limited, "cat", "Harbour7", true)->GetStatus(), 0);
    CKHRequestAdminExportRecords exportRecords;
    // Passwords are written in plain form so that the text searched for below can contain
    // Harbour7.
    exportRecords.m_bEncodePasswords = false;
    EXPECT_EQ(limited->HandleRequest(exportRecords)->GetStatus(), 5);

    auto session = NewSession("10.0.0.1");
    ASSERT_EQ(Logon(*session, "ann", "Harbour7", true)->GetStatus(), 0);
    std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(exportRecords);
    ASSERT_EQ(answer->GetStatus(), 0);
    auto* download = dynamic_cast<CKHRequestAdminExportRecordsResp*>(answer.get());
    ASSERT_NE(download, nullptr);
    // The path is copied into a string because download points into the answer, which is destroyed
    // further down.
    const std::string path = download->GetFileToDelete().GetText();
    const std::string text = ReadWholeFile(path);
    // Searching backwards from position 0 can match just at the start, so this tests that the file
    // begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_NE(text.find("\r\n\t<login-name>ann</login-name>"
                        "\r\n\t<password encrypted=\"no\">Harbour7</password>"),
              std::string::npos);
    // Destroying the answer is what deletes the file. An empty read alone could also mean an empty
    // file, so access confirms that the path is gone.
    answer.reset();
    EXPECT_TRUE(ReadWholeFile(path).empty());
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A user who may only manage global users: the server's settings, log,
// directory servers and database are refused to him, and so are full access
// and the users who have it; a user with every right is served all of it.
TEST_F(KHAdminSessionTest, UserAdministrationOnlyIsRefusedTheServerAndFullAccess) {
    // Both gus and hal may only manage users, so hal is the equal that gus may edit but not raise.
    // With "1,2" ida has no administration right at all.
    AddUser("gus", "2");
    AddUser("hal", "2");
    const int32_t none = AddUser("ida", "1,2");
    auto session = NewSession("10.0.0.1");
    ASSERT_EQ(Logon(*session, "gus", "Harbour7", true)->GetStatus(), 0);
    EXPECT_TRUE(session->IsUserAdministrationOnly());
    auto full = NewSession("10.0.0.1");
    ASSERT_EQ(Logon(*full, "ann", "Harbour7", true)->GetStatus(), 0);
    EXPECT_FALSE(full->IsUserAdministrationOnly());

    CKHRequestAdminLogList log;
    CKHReqAdminGetKHOptionsEditObj options;
    CKHReqAdminGetServerDbLocation location;
    CKHRequestAdminLDAPServerList directories;
    CKHRequestAdminServerDbOptions dbOptions;
    CKHRequestAdminUserList users;
    struct Case {
        CNBRequest* request;
        uint8_t limitedStatus;
    };
    // The log, the options and the database location are refused to the limited session with 5.
    // The directory server list, the database options and the user list are answered with 0, and
    // the full session gets 0 for all six.
    const Case cases[] = {{&log, 5},         {&options, 5},   {&location, 5},
                          {&directories, 0}, {&dbOptions, 0}, {&users, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request->GetType());
        EXPECT_EQ(session->HandleRequest(*c.request)->GetStatus(), c.limitedStatus);
        EXPECT_EQ(full->HandleRequest(*c.request)->GetStatus(), 0);
    }

    // Saves through the given session and returns the status. A stored user is copied first, so
    // the edit never touches the cached object and changes nothing but the denied commands, while
    // an unknown login becomes a complete new user.
    auto save = [&](CKHAdminSession& by, const char* login, const char* denied) {
        const CHVUser* stored = m_cache.GetUsers().FindUserByLoginName(login);
        auto user = stored != nullptr ? stored->CreateCopy() : std::make_unique<CHVUser>();
        if (stored == nullptr) {
            user->SetLoginName(login);
            user->SetFirstName(login);
            user->SetLastName("New");
            user->SetPassword("Harbour7");
            user->SetEnabled(true);
        }
        user->SetCommandsDenied(denied);
        CKHRequestAdminAddEditUser edit;
        edit.m_user.Own(std::move(user));
        return by.HandleRequest(edit)->GetStatus();
    };
    // Full access on either side of the edit is enough for a refusal. A new joe with "" would gain
    // it, and so would hal going from "2" to "". Although "2" would lower ann's rights, she is
    // refused because she has full access now. Saving joe with "2" and ida with "1,2" involves no
    // full access and succeeds.
    EXPECT_EQ(save(*session, "joe", ""), 5);
    EXPECT_EQ(save(*session, "joe", "2"), 0);
    EXPECT_EQ(save(*session, "hal", ""), 5);
    EXPECT_EQ(save(*session, "ann", "2"), 5);
    EXPECT_EQ(save(*session, "ida", "1,2"), 0);
    CKHRequestAdminDeleteUser removeFull;
    removeFull.m_nRecordId = m_cache.GetUsers().FindUserByLoginName("ann")->GetRecordID();
    // A delete names the user by record ID alone, so the session has to look up the stored rights
    // itself.
    EXPECT_EQ(session->HandleRequest(removeFull)->GetStatus(), 5);
    CKHRequestAdminDeleteUser removeNone;
    removeNone.m_nRecordId = none;
    EXPECT_EQ(session->HandleRequest(removeNone)->GetStatus(), 0);
    // The same edit was refused to gus above, so it is the right of the session that decides and
    // not the data.
    EXPECT_EQ(save(*full, "hal", ""), 0);
}

namespace kh_admin_session_test {

// The list's bytes as they were built before the answer was written straight
// from the cache: from a copy of every user.
std::vector<uint8_t> ListBytesFromACopy(CKeyholmDbCache& cache, const CNBRequest& request) {
    // The response is built from the very request the session will answer, so whatever it takes
    // over from the request is equal on both sides.
    CKHRequestAdminUserListResp response(request);
    response.m_object.Own(cache.GetUsers().CreateCopy());
    response.Validate();
    std::unique_ptr<CNBReqBuffer> bytes;
    response.GetReqBuffer(&bytes);
    // The vector is a copy of the bytes, because the buffer is destroyed when the function
    // returns.
    return {bytes->GetData(), bytes->GetData() + bytes->GetLength()};
}

}  // namespace kh_admin_session_test

TEST(KHAdminUserListTest, TheWholeListIsTheSameBytesAsFromACopy) {
    struct Case {
        const char* name;
        int32_t users;
        bool unusual;
    };
    const Case cases[] = {
        {"empty", 0, false},
        {"one", 1, false},
        {"many, one of them deleted", 300, false},
        {"non-ASCII names and the longest notes", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBTempFolder folder;
        NBKHTestDbHost host;
        CKeyholmDbCache cache(host);
        ASSERT_TRUE(cache.Initialize(kConnectionTypeNative, folder.Root().c_str(), true));
        for (int32_t i = 0; i < c.users; ++i) {
            CHVUser user;
            const std::string login = (c.unusual ? "Zoë-Ærø-" : "user") + std::to_string(i);
            user.SetLoginName(login.c_str());
            user.SetFirstName(c.unusual ? "Åsa Ñúñez" : "First");
            user.SetLastName(login.c_str());
            user.SetPassword("Harbour7");
            // Enabled and disabled users alternate, so the compared bytes do not hold the same
            // flag for every user.
            user.SetEnabled(i % 2 == 0);
            if (c.unusual) {
                user.SetNotes(std::string(CHVUser::kMaxNotesLength, 'n').c_str());
            }
            int32_t id = -1;
            ASSERT_EQ(cache.SaveUser(&user, &id), 0);
            // The second user is saved and deleted at once whenever a case has more than one, so
            // this applies to the case with 3 users as well as the one with 300.
            if (c.users > 1 && i == 1) {
                ASSERT_EQ(cache.DeleteUser(id, 0), 0);
            }
        }
        CKHAdminSession session;
        session.SetKHDbCache(&cache);
        session.SetClientAddress("10.0.0.1");
        // A record ID other than 0 makes the session count as logged on, so the test needs no
        // logon and the empty case needs no user.
        session.SetUserRecordID(1);
        CKHRequestAdminUserList list;
        list.SetSequence(41);
        const std::vector<uint8_t> expected = ListBytesFromACopy(cache, list);
        std::unique_ptr<CNBRequestResponse> answer = session.HandleRequest(list);
        ASSERT_EQ(answer->GetStatus(), 0);
        std::unique_ptr<CNBReqBuffer> bytes;
        answer->GetReqBuffer(&bytes);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(bytes->GetData(), bytes->GetData() + bytes->GetLength()),
                  expected);
        // Nothing in the answer points into the cache once it is unlocked.
        EXPECT_FALSE(answer->BorrowsObjects());
        // Every case has a database of its own, closed here before the folder is destroyed at the
        // end of the round.
        cache.GetDatabase().Close();
    }
}
