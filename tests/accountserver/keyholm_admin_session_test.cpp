// The administration program's requests against the account server run as a
// program: a kind-22 client with transaction encryption over loopback, the
// logon through the connection thread, users, the message log, the options,
// the LDAP configurations and searches against a real slapd, the stored
// secrets shown as placeholders and kept when they come back, and the
// logoff.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "accountserver/ldap/ldap_directory.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/registry/program_keys.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "platform/registry/key_store.h"
#include "tests/accountserver/keyholm_admin_client.h"
#include "tests/support/keyholm_home.h"
#include "tests/support/server_process.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/slapd_people.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_admin_session_test {

// The account both tests log on with, using an empty password. It has no link to a directory,
// which the 2086 case relies on for its third name.
constexpr char kAdministrator[] = "Administrator";
// The 20 characters from a to j and 0 to 9, written twice: 40 in all, 8 over the limit of 32 that
// kTooLongText quotes.
constexpr char kLongPassword[] = "abcdefghij0123456789abcdefghij0123456789";
// Compared with the whole answer text for users, password changes and LDAP bind passwords, so a
// change of wording in the server has to be made here too.
constexpr char kTooLongText[] = "Passwords cannot be longer than 32 characters.";

using nb_keyholm_admin_client::AdminClient;
using nb_keyholm_admin_client::As;
using nb_keyholm_admin_client::StatusOf;
using nb_keyholm_admin_client::TextOf;

// The tests of this suite share one server process, one slapd and one registry folder, so whatever
// a test stores is still there for the next. The first test therefore deletes its user and
// replaces the communication password at its end, and the second expects to find no LDAP server
// configured when it begins.
class KeyholmAdminSessionTest : public ::testing::Test {
protected:
    // The steps build on each other: the registry variable points into the home folder before the
    // settings are written, and the port is chosen before the settings and the link that both take
    // it. The server starts last, when its settings and the directory are ready. A failing ASSERT
    // returns at once and leaves the later pointers null, which the deletes in TearDownTestSuite
    // accept.
    static void SetUpTestSuite() {
        s_home = new NBTempFolder;
        s_env.emplace(kNBRegistryMachineEnv, s_home->Path("registry"));
        s_nPort = NBFreeLoopbackPort();
        ASSERT_TRUE(WriteLoopbackKeyholmSettings(*s_home, s_nPort));
        s_link = new CNBLoopbackKeyholmLink(s_nPort);
        SetKeyholmLink(s_link);
        s_slapd = new NBSlapdFixture;
        ASSERT_TRUE(s_slapd->Start(kNBSlapdServiceAndAnnLee)) << s_slapd->Error();
        s_server = new NBServerProcess(KEYHOLM_SERVER_PROGRAM);
        ASSERT_TRUE(s_server->Start(s_home->Root()));
        EXPECT_TRUE(WaitForKeyholmStart(*s_home));
    }
    // The server goes first, while its directory and its home folder still exist. The link is
    // unregistered before it is deleted, so that the registered pointer never refers to a deleted
    // object, and the registry variable is reset before the folder it points into is removed.
    static void TearDownTestSuite() {
        delete s_server;
        delete s_slapd;
        SetKeyholmLink(nullptr);
        delete s_link;
        s_link = nullptr;
        s_env.reset();
        delete s_home;
        s_server = nullptr;
        s_slapd = nullptr;
        s_home = nullptr;
    }

    // No record id is set here, so saving the result adds a user. To change an existing user
    // instead, the caller sets the id first, as the case with the 40-character password does.
    static std::unique_ptr<CHVUser> NewUser(const char* login, const char* password) {
        auto user = std::make_unique<CHVUser>();
        user->SetLoginName(login);
        user->SetFirstName(login);
        user->SetLastName("Tester");
        user->SetPassword(password);
        user->SetEnabled(true);
        user->SetCommandsDenied("");
        return user;
    }
    // Takes the user over: the request owns it while it is sent, and the caller's pointer is empty
    // afterwards.
    static std::unique_ptr<CNBRequest> SaveUser(AdminClient& admin, std::unique_ptr<CHVUser> user) {
        CKHRequestAdminAddEditUser save;
        save.m_user.Own(std::move(user));
        return admin.Send(save);
    }
    // Builds a configuration that binds as the svc account and searches below the people entry.
    // The port is narrowed to 16 signed bits, so 40000 is held as -25536 and has to be read back
    // as unsigned. Callers vary only the name, the port, the order and, in one case, the password.
    static std::unique_ptr<CHVLDAPServer> Server(const char* name, int port) {
        auto server = std::make_unique<CHVLDAPServer>();
        server->SetName(name);
        server->SetHost("127.0.0.1");
        server->SetPort(static_cast<int16_t>(port));
        server->SetBase(NBSlapdFixture::kPeopleDN);
        server->SetAnonymousLogin(false);
        server->SetUserName("svc");
        server->SetUserDN("uid=svc,ou=people,dc=nimbra,dc=test");
        server->SetPassword("svc pw");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        return server;
    }
    // The product-server side: whether a server logon with this connection
    // password passes.
    static bool ServerLogonPasses(const char* password) {
        // A new connection for each call, so that a logon made earlier cannot decide the result of
        // this one.
        CNBKeyholmConnection connection;
        const CNBString text(password);
        return connection.HandleSendRequestToServer("127.0.0.1", s_nPort, &text);
    }

    static NBTempFolder* s_home;
    // Optional because the variable can be set only after the home folder exists, and must be
    // reset before that folder goes.
    static std::optional<NBScopedEnv> s_env;
    static int32_t s_nPort;
    static NBSlapdFixture* s_slapd;
    static NBServerProcess* s_server;
    // Owned here although it is also registered through SetKeyholmLink; the two have to be undone
    // together.
    static CNBLoopbackKeyholmLink* s_link;
};

NBTempFolder* KeyholmAdminSessionTest::s_home = nullptr;
std::optional<NBScopedEnv> KeyholmAdminSessionTest::s_env;
int32_t KeyholmAdminSessionTest::s_nPort = 0;
NBSlapdFixture* KeyholmAdminSessionTest::s_slapd = nullptr;
NBServerProcess* KeyholmAdminSessionTest::s_server = nullptr;
CNBLoopbackKeyholmLink* KeyholmAdminSessionTest::s_link = nullptr;

}  // namespace nb_keyholm_admin_session_test

using namespace nb_keyholm_admin_session_test;

// The blocks run in order on one administrator connection and depend on each other: zoe's record
// id is used up to her deletion, her password goes from "Harbour7" to "Tideway42", and the
// communication password "Link secret" stays in force until the last lines.
TEST_F(KeyholmAdminSessionTest, UsersLogAndOptionsWithTheirSecretsKept) {
    AdminClient admin(s_nPort);
    ASSERT_TRUE(admin.Connected());
    {
        SCOPED_TRACE("before logon the thread has no session for the request");
        CKHRequestAdminUserList users;
        // Only a nonzero status is required. The refusal must leave the connection usable, since
        // the logon that follows goes over it.
        EXPECT_NE(StatusOf(admin.Send(users)), 0);
    }
    ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
    EXPECT_GE(admin.SessionId(), 0);
    // A second logon on a connection that already has a session gets 8. The first session has to
    // survive it, because the next request is sent under it.
    EXPECT_EQ(admin.Logon(kAdministrator, ""), 8);

    std::unique_ptr<CNBRequest> answer = SaveUser(admin, NewUser("zoe", "Harbour7"));
    ASSERT_EQ(StatusOf(answer), 0) << TextOf(answer);
    // Kept because later requests address the user by record id and not by login name.
    const int32_t zoeId = As<CKHRequestAdminAddEditUserResp>(answer).m_nValue;
    EXPECT_GT(zoeId, 0);
    {
        SCOPED_TRACE("2065 shows the placeholder; the same user sent back keeps the password");
        CKHRequestAdminUserList one;
        one.m_nRecordId = zoeId;
        answer = admin.Send(one);
        ASSERT_EQ(StatusOf(answer), 0);
        auto& list = As<CKHRequestAdminUserListResp>(answer);
        ASSERT_TRUE(list.m_object);
        ASSERT_EQ(list.m_object->GetCount(), 1u);
        // GetUserAt counts from 1. The reference points into the list held by the answer, so the
        // answer must not be replaced while it is in use.
        const CHVUser& shown = *list.m_object->GetUserAt(1);
        EXPECT_STREQ(shown.GetPassword().GetText(), "********");
        // The copy still has the eight asterisks as its password. If the server stored them as an
        // ordinary password, the logon with "Harbour7" below would fail.
        auto back = shown.CreateCopy();
        back->SetNotes("edited");
        EXPECT_EQ(StatusOf(SaveUser(admin, std::move(back))), 0);
        // Another user needs another client, since a second logon on the administrator's
        // connection would only get 8.
        AdminClient zoe(s_nPort);
        EXPECT_EQ(zoe.Logon("zoe", "Harbour7"), 0);
    }
    {
        SCOPED_TRACE("an unknown record id lists nothing; -1 lists everybody");
        CKHRequestAdminUserList unknown;
        unknown.m_nRecordId = 987654;
        answer = admin.Send(unknown);
        ASSERT_EQ(StatusOf(answer), 0);
        EXPECT_EQ(As<CKHRequestAdminUserListResp>(answer).m_object->GetCount(), 0u);
        // The record id is left at its default, which asks for everybody. At least two are
        // expected: the administrator and zoe.
        CKHRequestAdminUserList all;
        answer = admin.Send(all);
        ASSERT_EQ(StatusOf(answer), 0);
        EXPECT_GE(As<CKHRequestAdminUserListResp>(answer).m_object->GetCount(), 2u);
    }
    {
        SCOPED_TRACE("a 40-character password is refused in 2063 and 2076, nothing stored");
        auto user = NewUser("zoe", kLongPassword);
        // With her record id this is an edit of zoe and not an attempt to add a second user with
        // her login name.
        user->SetRecordID(zoeId);
        answer = SaveUser(admin, std::move(user));
        EXPECT_EQ(StatusOf(answer), 23);
        EXPECT_EQ(TextOf(answer), kTooLongText);
        CKHRequestChangePassword change;
        change.m_strLoginName = "zoe";
        change.m_strPassword = kLongPassword;
        answer = admin.Send(change);
        EXPECT_EQ(StatusOf(answer), 23);
        EXPECT_EQ(TextOf(answer), kTooLongText);
        AdminClient zoe(s_nPort);
        EXPECT_EQ(zoe.Logon("zoe", "Harbour7"), 0);
        AdminClient cut(s_nPort);
        // Tries the first 32 characters, which would pass if the server had cut the password to
        // the limit and stored it. Status 4 stands for a wrong password here, while a deleted user
        // gets 3 further down.
        EXPECT_EQ(cut.Logon("zoe", std::string(kLongPassword).substr(0, 32).c_str()), 4);
    }
    {
        SCOPED_TRACE("2076: the current password again, then a new one");
        CKHRequestChangePassword same;
        same.m_strLoginName = "zoe";
        same.m_strPassword = "Harbour7";
        answer = admin.Send(same);
        // The reuse of a password has its own status, 148, apart from the 23 for one that is too
        // long.
        EXPECT_EQ(StatusOf(answer), 148);
        EXPECT_EQ(TextOf(answer),
                  "The current password cannot be reused.  Please select another password.");
        CKHRequestChangePassword change;
        change.m_strLoginName = "zoe";
        change.m_strPassword = "Tideway42";
        // From here on zoe's password is "Tideway42". The deletion case uses it, so that its
        // status 3 cannot come from a wrong password.
        EXPECT_EQ(StatusOf(admin.Send(change)), 0);
        AdminClient zoe(s_nPort);
        EXPECT_EQ(zoe.Logon("zoe", "Tideway42"), 0);
    }
    {
        SCOPED_TRACE("2062 then 2061: the communication password as the placeholder, kept");
        CKHRequestAdminServerDbOptions ask;
        answer = admin.Send(ask);
        ASSERT_EQ(StatusOf(answer), 0);
        auto& shown = As<CKHRequestAdminServerDbOptionsResp>(answer);
        ASSERT_TRUE(shown.m_options);
        EXPECT_EQ(shown.m_nNTSystem, 0);
        // Ports travel as int16.
        EXPECT_EQ(static_cast<uint16_t>(shown.m_options->GetPort()), s_nPort);
        // Edits a copy, because the options shown still belong to the answer.
        auto edited = std::make_unique<CKHDbOptions>();
        ASSERT_TRUE(shown.m_options->CopyTo(*edited));
        edited->SetCommPassword("Link secret");
        // The port changes together with the password, which gives the next read something visible
        // to confirm the save by, as the password itself is shown only as asterisks. The second
        // save puts the port back before this test opens another connection.
        edited->SetPort(static_cast<int16_t>(s_nPort + 1));
        CKHRequestAdminSaveServerDbOptions save;
        save.m_object.Own(std::move(edited));
        EXPECT_EQ(StatusOf(admin.Send(save)), 0);

        // Replacing the answer destroys the response that "shown" refers to, so "shown" must not
        // be used after this line.
        answer = admin.Send(ask);
        auto& again = As<CKHRequestAdminServerDbOptionsResp>(answer);
        ASSERT_TRUE(again.m_options);
        EXPECT_STREQ(again.m_options->GetCommPassword().GetText(), "********");
        EXPECT_EQ(static_cast<uint16_t>(again.m_options->GetPort()), s_nPort + 1);
        auto back = std::make_unique<CKHDbOptions>();
        ASSERT_TRUE(again.m_options->CopyTo(*back));
        // Only the port is changed. The password in this copy is the row of asterisks just
        // received, which the server has to take as "keep what is stored".
        back->SetPort(static_cast<int16_t>(s_nPort));
        CKHRequestAdminSaveServerDbOptions keep;
        keep.m_object.Own(std::move(back));
        EXPECT_EQ(StatusOf(admin.Send(keep)), 0);
        // The two calls tell the outcomes apart: had the asterisks been stored as the password,
        // this one would pass and the next would fail.
        EXPECT_FALSE(ServerLogonPasses("********"));
        EXPECT_TRUE(ServerLogonPasses("Link secret"));

        // The request carries no options object at all, and gets 255 instead of being taken as a
        // set of empty options.
        CKHRequestAdminSaveServerDbOptions none;
        EXPECT_EQ(StatusOf(admin.Send(none)), 255);
    }
    {
        SCOPED_TRACE("2069 sends the export file after its answer");
        CKHRequestAdminExportRecords exportRecords;
        answer = admin.Send(exportRecords);
        ASSERT_EQ(StatusOf(answer), 0) << TextOf(answer);
        // Looks only at the size, which shows that the file's bytes followed the response.
        EXPECT_GT(As<CKHRequestAdminExportRecordsResp>(answer).GetTransfer().GetByteCount(), 0);
    }
    {
        SCOPED_TRACE("the message log, read and emptied");
        CKHRequestAdminLogList log;
        answer = admin.Send(log);
        ASSERT_EQ(StatusOf(answer), 0);
        EXPECT_TRUE(As<CKHRequestAdminLogListResp>(answer).m_log);
        CKHRequestAdminDeleteLog remove;
        remove.m_bDeleteAll = true;
        EXPECT_EQ(StatusOf(admin.Send(remove)), 0);
        answer = admin.Send(log);
        ASSERT_EQ(StatusOf(answer), 0);
        // An emptied log still arrives as a list object, with no entries. The count must be
        // exactly 0, so a server that logged the deletion itself would fail here.
        EXPECT_EQ(As<CKHRequestAdminLogListResp>(answer).m_log->GetCount(), 0u);
    }
    {
        SCOPED_TRACE("a deleted user cannot log on");
        CKHRequestAdminDeleteUser remove;
        remove.m_nRecordId = zoeId;
        EXPECT_EQ(StatusOf(admin.Send(remove)), 0);
        AdminClient zoe(s_nPort);
        EXPECT_EQ(zoe.Logon("zoe", "Tideway42"), 3);
    }
    {
        SCOPED_TRACE("a product-server session does not serve the administration requests");
        CNBKeyholmConnection connection;
        // The communication password saved above, so that the refusal comes from the kind of
        // session and not from a failed logon.
        const CNBString password("Link secret");
        CKHRequestAdminUserList users;
        std::unique_ptr<CNBRequest> reply;
        connection.HandleSendRequest(&users, &reply, {}, false, false, &password);
        EXPECT_EQ(StatusOf(reply), 15);
    }
    {
        SCOPED_TRACE("the logoff ends the session and keeps the connection");
        CKHRequestAdminLogoff logoff;
        answer = admin.Send(logoff);
        EXPECT_EQ(StatusOf(answer), 0);
        // The answer to the logoff already carries the id -1, where a session after logon has an
        // id of 0 or more.
        EXPECT_EQ(answer->GetSessionId(), -1);
        CKHRequestAdminUserList users;
        EXPECT_NE(StatusOf(admin.Send(users)), 0);
        // Getting 0 and not 8 proves that the old session is gone. The requests below need the new
        // one.
        EXPECT_EQ(admin.Logon(kAdministrator, ""), 0);
    }
    // Replaces the communication password for the tests that follow. Everything else is taken over
    // from the options as they are stored now.
    CKHDbOptions reset;
    CKHRequestAdminServerDbOptions ask;
    answer = admin.Send(ask);
    ASSERT_TRUE(As<CKHRequestAdminServerDbOptionsResp>(answer).m_options->CopyTo(reset));
    // Without this line the copied asterisks would go back to the server, and it would keep "Link
    // secret".
    reset.SetCommPassword("");
    CKHRequestAdminSaveServerDbOptions save;
    save.m_object.Own(std::make_unique<CKHDbOptions>());
    ASSERT_TRUE(reset.CopyTo(*save.m_object.GetOwned()));
    EXPECT_EQ(StatusOf(admin.Send(save)), 0);
}

// Each block prepares the next: the support mode allows linked users, the saved list gives the
// record id that alee is linked to, and the last block removes the configurations again. The user
// alee and the support mode stay stored when the test ends.
TEST_F(KeyholmAdminSessionTest, LDAPConfigurationsSearchesAndLinkedAdministrators) {
    AdminClient admin(s_nPort);
    ASSERT_TRUE(admin.Connected());
    ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
    std::unique_ptr<CNBRequest> answer;
    {
        SCOPED_TRACE("no server configured");
        CKHRequestAdminQueryLDAPServers query;
        answer = admin.Send(query);
        // Status 6 depends on no earlier test having left an LDAP configuration behind.
        EXPECT_EQ(StatusOf(answer), 6);
        EXPECT_EQ(TextOf(answer), "No LDAP Servers have been configured for this Keyholm");
    }
    {
        SCOPED_TRACE("LDAP support on, so users may be linked");
        CKHRequestAdminServerDbOptions ask;
        answer = admin.Send(ask);
        auto options = std::make_unique<CKHDbOptions>();
        // Starts from the stored options, so that the save changes the support mode and nothing
        // else.
        ASSERT_TRUE(As<CKHRequestAdminServerDbOptionsResp>(answer).m_options->CopyTo(*options));
        options->SetLDAPSupportMode(kKHLDAPSupportBoth);
        CKHRequestAdminSaveServerDbOptions save;
        save.m_object.Own(std::move(options));
        ASSERT_EQ(StatusOf(admin.Send(save)), 0);
    }
    {
        SCOPED_TRACE("a 40-character bind password is refused");
        CKHRequestAdminSaveLDAPServerList save;
        save.m_object.Own(std::make_unique<CHVLDAPServerList>());
        auto server = Server("Fixture", s_slapd->Port());
        server->SetPassword(kLongPassword);
        // The call to release() ends the pointer's ownership, so from here on the list holds the
        // server.
        save.m_object.GetOwned()->AddItem(server.release());
        answer = admin.Send(save);
        EXPECT_EQ(StatusOf(answer), 23);
        EXPECT_EQ(TextOf(answer), kTooLongText);
    }
    {
        CKHRequestAdminSaveLDAPServerList save;
        save.m_object.Own(std::make_unique<CHVLDAPServerList>());
        // Nothing listens on this port. With the lower order number, the broken server is there to
        // show that its failure does not keep the search from reaching the second one.
        auto broken = Server("Broken", NBSlapdFixture::ClosedPort());
        broken->SetOrder(1);
        auto fixture = Server("Fixture", s_slapd->Port());
        fixture->SetOrder(2);
        save.m_object.GetOwned()->AddItem(broken.release());
        save.m_object.GetOwned()->AddItem(fixture.release());
        ASSERT_EQ(StatusOf(admin.Send(save)), 0);
    }
    // Filled in from the server's list, because the record id is not known before the
    // configuration has been saved. It stays -1 if no entry is called "Fixture".
    int32_t fixtureId = -1;
    {
        SCOPED_TRACE("2084 shows placeholders; the same list sent back keeps the passwords");
        CKHRequestAdminLDAPServerList ask;
        answer = admin.Send(ask);
        ASSERT_EQ(StatusOf(answer), 0);
        auto& shown = As<CKHRequestAdminLDAPServerListResp>(answer);
        ASSERT_TRUE(shown.m_object);
        ASSERT_EQ(shown.m_object->GetCount(), 2u);
        CKHRequestAdminSaveLDAPServerList save;
        save.m_object.Own(std::make_unique<CHVLDAPServerList>());
        // Positions in the list run from 1 up to and including the count.
        for (ArrayIndexT i = 1; i <= shown.m_object->GetCount(); ++i) {
            const CHVLDAPServer& server = *shown.m_object->GetServerAt(i);
            EXPECT_STREQ(server.GetPassword().GetText(), "********");
            if (server.GetName() == "Fixture") {
                fixtureId = server.GetRecordID();
            }
            save.m_object.GetOwned()->AddItem(server.CreateCopy().release());
        }
        // The id noted above comes from before this save and is used afterwards to link alee, so
        // saving the same list again must leave the record ids as they are.
        ASSERT_EQ(StatusOf(admin.Send(save)), 0);
    }
    {
        SCOPED_TRACE("2085: the failing server's line, the other's entries, status 0");
        CKHRequestAdminQueryLDAPServers query;
        query.m_strNameFilter = "*";
        query.m_strUserNameFilter = "alee";
        answer = admin.Send(query);
        // One unreachable server does not fail the whole request. Its error goes into a list of
        // its own beside the entries found elsewhere.
        ASSERT_EQ(StatusOf(answer), 0) << TextOf(answer);
        auto& found = As<CKHRequestAdminQueryLDAPServersResp>(answer);
        ASSERT_TRUE(found.m_records);
        ASSERT_TRUE(found.m_errors);
        ASSERT_EQ(found.m_records->GetEntryCount(), 1);
        EXPECT_STREQ(found.m_records->GetAt(1)->GetServerName().GetText(), "Fixture");
        ASSERT_EQ(found.m_errors->GetCount(), 1u);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // "begins with". The error code that follows is left open.
        EXPECT_EQ(std::string(found.m_errors->GetAt(1)->GetText())
                      .rfind("LDAP Server 'Broken' returned the LDAP error code '", 0),
                  0u)
            << found.m_errors->GetAt(1)->GetText();
    }
    {
        SCOPED_TRACE("an LDAP-linked administrator logs on through the directory");
        // The local password is empty, so the logon with "ann pw" can succeed only if the
        // directory checks it.
        auto user = NewUser("alee", "");
        user->SetLdapServerId(fixtureId);
        answer = SaveUser(admin, std::move(user));
        ASSERT_EQ(StatusOf(answer), 0) << TextOf(answer);
        AdminClient alee(s_nPort);
        EXPECT_EQ(alee.Logon("alee", "ann pw"), 0);
        AdminClient wrong(s_nPort);
        EXPECT_EQ(wrong.Logon("alee", "not it"), 4);
    }
    {
        SCOPED_TRACE("2085 leaving out existing users");
        CKHRequestAdminQueryLDAPServers query;
        query.m_strNameFilter = "*";
        query.m_strUserNameFilter = "alee";
        query.m_bExcludeExistingUsers = true;
        answer = admin.Send(query);
        ASSERT_EQ(StatusOf(answer), 0);
        // The same search found one entry before. Now alee is a user, so that entry is left out
        // and none remains.
        EXPECT_EQ(As<CKHRequestAdminQueryLDAPServersResp>(answer).m_records->GetEntryCount(), 0);
    }
    {
        SCOPED_TRACE("2086: one record and one message per name, in order");
        CKHRequestAdminQueryExistingLDAPUsers query;
        // Three different outcomes: a name that is no user, a user linked to a configuration, and
        // a user without a link.
        for (const char* name : {"nobody", "alee", kAdministrator}) {
            query.m_loginNames.AddText(name);
        }
        answer = admin.Send(query);
        ASSERT_EQ(StatusOf(answer), 0);
        auto& found = As<CKHRequestAdminQueryLDAPServersResp>(answer);
        // Records and messages are matched by position, so a name that fails still takes up a
        // record. Position 2 is alee in both lists.
        ASSERT_EQ(found.m_records->GetEntryCount(), 3);
        ASSERT_EQ(found.m_errors->GetCount(), 3u);
        EXPECT_STREQ(found.m_errors->GetAt(1)->GetText(),
                     "User 'nobody' cannot be found and therefore will not be refreshed from the "
                     "LDAP Server");
        // An empty message means that the name was found and refreshed.
        EXPECT_STREQ(found.m_errors->GetAt(2)->GetText(), "");
        EXPECT_STREQ(found.m_records->GetAt(2)->GetServerName().GetText(), "Fixture");
        EXPECT_STREQ(found.m_errors->GetAt(3)->GetText(),
                     "No LDAP Server configuration with the RecordID=-1 exists.");
    }
    {
        SCOPED_TRACE("2087: a plain connection passes with the unencrypted warning");
        CKHRequestAdminValidateLDAPServerConnection test;
        test.m_strHost = "127.0.0.1";
        // The port is sent as text here, unlike the 16-bit number in a saved configuration.
        test.m_strPort = std::to_string(s_slapd->Port()).c_str();
        test.m_strUserDN = "uid=svc,ou=people,dc=nimbra,dc=test";
        test.m_strPassword = "svc pw";
        answer = admin.Send(test);
        ASSERT_EQ(StatusOf(answer), 0);
        auto& result = As<CKHRequestAdminValidateLDAPServerConnectionResp>(answer);
        EXPECT_TRUE(result.m_bConnected);
        // The error text is filled even though the connection passed, so only m_bConnected tells
        // success from failure.
        EXPECT_STREQ(result.m_strErrorText.GetText(), kLDAPUnencryptedText);
        // The request is reused with little changed from case to case, so that a different result
        // can be traced to the fields just set.
        test.m_strPassword = "wrong";
        answer = admin.Send(test);
        EXPECT_FALSE(As<CKHRequestAdminValidateLDAPServerConnectionResp>(answer).m_bConnected);
        // The list's placeholder binds with the password stored for that
        // host, port and account, and for no other account.
        test.m_strUserName = "svc";
        test.m_strPassword = PasswordPlaceholder;
        answer = admin.Send(test);
        EXPECT_TRUE(As<CKHRequestAdminValidateLDAPServerConnectionResp>(answer).m_bConnected);
        // The user name stays "svc" and only the DN changes, so the DN alone must stop the server
        // from using the stored password.
        test.m_strUserDN = "uid=alee,ou=people,dc=nimbra,dc=test";
        answer = admin.Send(test);
        EXPECT_FALSE(As<CKHRequestAdminValidateLDAPServerConnectionResp>(answer).m_bConnected);
    }
    {
        SCOPED_TRACE("a linked administrator whose configuration was removed gets 3");
        CKHRequestAdminSaveLDAPServerList none;
        // Saving an empty list removes the configurations that were stored, while the user linked
        // to one of them remains.
        none.m_object.Own(std::make_unique<CHVLDAPServerList>());
        ASSERT_EQ(StatusOf(admin.Send(none)), 0);
        AdminClient alee(s_nPort);
        // This password passed earlier in the test. The status is 3 and not 4, so the missing
        // configuration is reported differently from a wrong password.
        EXPECT_EQ(alee.Logon("alee", "ann pw"), 3);
    }
}
