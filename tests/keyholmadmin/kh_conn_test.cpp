// The administration program's connection and document against the real
// account server: one connection per request, the logon on each, the
// failures' statuses and texts, the administrator's own rights, the cached
// lists and the export's target.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/string_list.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/loopback_relay.h"

namespace nb_kh_conn_test {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a test should also look for something that must be in it, not just for
// what must be gone.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds nothing to the suite; the name of its own keeps these tests in a group. Comms, Doc, PointAt
// and the user helpers used below are inherited.
class KhConnTest : public NBKeyholmAdminSuite {};

// A relay stands between the client and the real server, so connections can be counted without
// asking either side.
TEST_F(KhConnTest, EveryRequestIsAConnectionOfItsOwnClosedAfterTheAnswer) {
    CNBLoopbackRelay relay;
    ASSERT_TRUE(relay.Start(KeyholmPort()));
    PointAt("127.0.0.1", relay.GetPort(), kAdministrator, AdminPassword());

    CNBString first;
    CNBString second;
    ASSERT_TRUE(Comms().GetAboutText(first)) << Comms().GetLastErrorText().GetText();
    ASSERT_TRUE(Comms().GetAboutText(second));
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_STREQ(first.GetText(), second.GetText());
    // One connection for each of the two requests. Sharing one would give 1, and a separate one
    // for the logon would give 4.
    EXPECT_EQ(relay.Accepted(), 2);
    EXPECT_EQ(relay.OpenAfterSettling(), 0) << "each exchange disconnects";
    EXPECT_FALSE(Comms().IsLoggedOn());

    EXPECT_TRUE(Comms().VerifyConnection());
    // The check of the logon is an exchange too and raises the count from 2 to 3. That 3 is then
    // the mark for the calls below, which must not move it.
    EXPECT_EQ(relay.Accepted(), 3);

    // Nothing to refresh: nothing is sent.
    CHVUser unsaved;
    // -1 stands for a user not stored yet. Such a user and a null pointer both answer true, so a
    // caller need not test for them before refreshing.
    unsaved.SetRecordID(-1);
    EXPECT_TRUE(Comms().RefreshUser(nullptr));
    EXPECT_TRUE(Comms().RefreshUser(&unsaved));
    EXPECT_EQ(relay.Accepted(), 3);
}

TEST_F(KhConnTest, ResetDropsTheBackEndAndTheNextRequestMakesOne) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // Drops the back end but not the settings: the request below succeeds with no new PointAt, so
    // address, port, user and password have survived.
    Comms().Reset();
    EXPECT_FALSE(Comms().HasBackend());
    CNBString about;
    EXPECT_TRUE(Comms().GetAboutText(about)) << Comms().GetLastErrorText().GetText();
    EXPECT_TRUE(Comms().HasBackend());
    // The document goes through the same connection object and must work after the reset as well.
    EXPECT_TRUE(Doc().RefreshUserList());
}

TEST_F(KhConnTest, AClosedPortFailsWithStatusZeroAndTheSocketsText) {
    // A port nobody listens on, so the connection attempt itself fails. The check for a positive
    // number keeps a failed search from being taken for a closed port.
    const int closedPort = NBFreeLoopbackPort();
    ASSERT_GT(closedPort, 0);
    PointAt("127.0.0.1", closedPort, kAdministrator, AdminPassword());
    int32_t flags = 0;
    EXPECT_FALSE(Comms().GetServerDbStatusFromServer(flags));
    // 0 means that no server answered with a status. It sets this failure apart from a refused
    // logon, and the text is then the only thing that tells the user what happened.
    EXPECT_EQ(Comms().GetLastStatus(), 0);
    EXPECT_FALSE(Comms().GetLastErrorText().IsEmpty());
    // The same failure through a call that needs a logon; the request above goes without one.
    // Neither may come back with a logon status when nothing was reached.
    EXPECT_FALSE(Comms().VerifyConnection());
    EXPECT_EQ(Comms().GetLastStatus(), 0);
    EXPECT_NE(std::string(Comms().GetLastErrorText().GetText()).find("Could not connect"),
              std::string::npos)
        << Comms().GetLastErrorText().GetText();
    EXPECT_FALSE(Doc().RefreshUserList());
    EXPECT_FALSE(Doc().IsCredentialsInvalid()) << "an unreachable server is no bad logon";
    // Still null because no refresh has succeeded yet. The next test covers the other case, a
    // failure after a list was loaded.
    EXPECT_EQ(Doc().GetUserList(), nullptr);
}

// The failed-logon delay is per address: the refused logons share a test.
TEST_F(KhConnTest, RefusedLogonsGiveTheServersStatusAndMarkTheCredentialsInvalid) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_NE(Doc().GetUserList(), nullptr);
    // The address is kept, not a copy. Comparing it later shows that a failed refresh neither
    // replaces the cached list nor clears it.
    const CHVUserList* before = Doc().GetUserList();

    struct Case {
        const char* user;
        std::string password;
    };
    // A known user with a wrong password, then a user the server does not know.
    const Case cases[] = {{kAdministrator, AdminPassword() + "x"}, {"kc_nobody", "whatever"}};
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.user);
        // The first case leaves the flag set. Without this the second would find it true whatever
        // its own refresh did.
        Doc().SetCredentialsInvalid(false);
        PointAt("127.0.0.1", KeyholmPort(), refused.user, refused.password);
        EXPECT_FALSE(Comms().VerifyConnection());
        // Either status counts as a refused logon; the test does not tie one of them to the wrong
        // password or to the unknown user.
        EXPECT_TRUE(Comms().GetLastStatus() == 3 || Comms().GetLastStatus() == 4)
            << int(Comms().GetLastStatus());
        EXPECT_FALSE(Comms().GetLastErrorText().IsEmpty());
        EXPECT_FALSE(Doc().RefreshUserList());
        EXPECT_TRUE(Doc().IsCredentialsInvalid());
        EXPECT_EQ(Doc().GetUserList(), before) << "a failed refresh keeps the list it had";
        // 2105 goes without a logon, so a bad password does not stop it.
        int32_t flags = 0;
        EXPECT_TRUE(Comms().GetServerDbStatusFromServer(flags))
            << Comms().GetLastErrorText().GetText();
        EXPECT_NE(flags, 0);
    }
}

TEST_F(KhConnTest, TheUserListTellsTheAdministratorsOwnRights) {
    // Before any list has come both answers are false, so false can mean "not known yet" as well
    // as "not allowed".
    EXPECT_FALSE(Comms().HasFullAccess());
    EXPECT_FALSE(Comms().HasUserAdministrationAccessOnly());
    ASSERT_TRUE(LogOnAsAdministrator());
    EXPECT_TRUE(Comms().HasFullAccess());
    EXPECT_FALSE(Comms().HasUserAdministrationAccessOnly());
    ASSERT_NE(Doc().GetUserList()->FindUserByLoginName(kAdministrator), nullptr);

    // The last argument is the denied commands. "2" gives user administration only, as in the
    // scripted-peer test, but here the real server stores it and sends it back.
    ASSERT_TRUE(AddGlobalUser("kc_usersonly", "Una", "Sers", "Kc-Pass-41", "2"));
    // A second document brings its own connection object, so the new user's rights are worked out
    // apart from those the administrator's connection has already learned.
    CKHAdminDoc other;
    CKHAdminComms& comms = *other.GetComms();
    comms.SetServerAddress("127.0.0.1");
    comms.SetPort(KeyholmPort());
    comms.SetUserName("kc_usersonly");
    comms.SetPassword("Kc-Pass-41");
    ASSERT_TRUE(comms.VerifyConnection()) << comms.GetLastErrorText().GetText();
    EXPECT_FALSE(comms.HasUserAdministrationAccessOnly()) << "unknown before a list came";
    // This refresh is what brings the rights: the logon just above succeeded and still left them
    // unknown.
    ASSERT_TRUE(other.RefreshUserList());
    EXPECT_TRUE(comms.HasUserAdministrationAccessOnly());
    EXPECT_FALSE(comms.HasFullAccess());
}

TEST_F(KhConnTest, UsersAreSavedRefreshedAndDeleted) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const int32_t id = AddGlobalUserId("kc_refresh", "Ref", "Resh", "Kc-Pass-42");
    ASSERT_GT(id, 0);
    std::unique_ptr<CHVUser> user = FetchUser("kc_refresh");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetRecordID(), id);
    EXPECT_STREQ(user->GetPassword().GetText(), "********") << "shown as the placeholder";

    // Changed in memory and not saved, so the refresh must overwrite it with the server's "Ref".
    user->SetFirstName("Changed here only");
    ASSERT_TRUE(Comms().RefreshUser(user.get()));
    EXPECT_STREQ(user->GetFirstName().GetText(), "Ref");

    // A rename names the stored login.
    user->SetLoginName("kc_refreshed");
    // Starts at 0, which the ID checked above cannot be, so a match shows that the call filled it
    // in.
    int32_t saved = 0;
    const CNBString former("kc_refresh");
    ASSERT_TRUE(Comms().AddEditUser(*user, saved, &former)) << Comms().GetLastErrorText().GetText();
    // The same ID as before: the rename changed the stored record and did not add a second one.
    // The old login then finds nobody.
    EXPECT_EQ(saved, id);
    EXPECT_EQ(FetchUser("kc_refresh"), nullptr);

    ASSERT_TRUE(Comms().DeleteUser(id));
    const std::unique_ptr<CHVUser> gone = FetchUser("kc_refreshed");
    // A deleted user may be gone from the list or still be in it with a deleted mark; both count
    // as deleted.
    EXPECT_TRUE(gone == nullptr || gone->IsDeleted());

    CHVUser unknown;
    // An ID this test has not created. The refresh must fail and leave the caller's object as it
    // was, which "Kept" shows.
    unknown.SetRecordID(987654);
    unknown.SetFirstName("Kept");
    EXPECT_FALSE(Comms().RefreshUser(&unknown)) << "an empty answer is no user";
    EXPECT_STREQ(unknown.GetFirstName().GetText(), "Kept");
}

TEST_F(KhConnTest, TheDocumentCachesTheLDAPServersAndTheOptionsArrive) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // Null means that the list was not loaded yet. The getter does not fetch it;
    // RefreshLDAPServerList has to be called first.
    EXPECT_EQ(Doc().GetLDAPServerList(), nullptr);
    ASSERT_TRUE(Doc().RefreshLDAPServerList()) << Comms().GetLastErrorText().GetText();
    EXPECT_NE(Doc().GetLDAPServerList(), nullptr);

    std::unique_ptr<CKHDbOptions> options;
    // Set to -1 so that the 0 expected below must have come from the answer.
    int32_t value = -1;
    ASSERT_TRUE(Comms().GetServerDbOptions(options, value)) << Comms().GetLastErrorText().GetText();
    EXPECT_NE(options, nullptr);
    EXPECT_EQ(value, 0);
}

TEST_F(KhConnTest, TheExportReplacesAFileAtTheTargetAndTheImportReportsTheServersText) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const std::string target = UserHive().Path("export.xml");
    {
        // The inner block closes the stream, which writes the old text out, before the export puts
        // its own file in this place.
        std::ofstream old(target);
        old << "an older file that must go";
    }
    ASSERT_TRUE(Comms().ExportRecords(true, target.c_str()))
        << Comms().GetLastErrorText().GetText();
    const std::string written = ReadAll(target);
    EXPECT_EQ(written.find("an older file"), std::string::npos);
    // Needed beside the check above, which an empty or unreadable file would pass too.
    EXPECT_NE(written.find("Administrator"), std::string::npos);

    // Sent back as an import to check, it is refused for its users already
    // there, in the server's own words.
    EXPECT_FALSE(Comms().ImportXMLFile(target.c_str(), true, {}));
    EXPECT_NE(std::string(Comms().GetLastErrorText().GetText())
                  .find("conflicting Login Name of \"Administrator\""),
              std::string::npos)
        << Comms().GetLastErrorText().GetText();
    EXPECT_TRUE(std::filesystem::exists(target)) << "the sent file stays the caller's";

    // A target it cannot be moved to: the failure's own text, nothing left
    // behind.
    const std::string nowhere = UserHive().Path("missing/export.xml");
    // The folder "missing" does not exist, so the export can be fetched but not put in place.
    EXPECT_FALSE(Comms().ExportRecords(true, nowhere.c_str()));
    EXPECT_FALSE(Comms().GetLastErrorText().IsEmpty());
    EXPECT_EQ(std::string(Comms().GetLastErrorText().GetText()).find("conflicting"),
              std::string::npos)
        << "not the import's text from before";
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// No LDAP server runs here: the answers are the account server's refusals.
TEST_F(KhConnTest, TheLDAPRequestsHandOverTheServersAnswers) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // Both outputs start with the wrong content, true and "stale", so the checks below can pass
    // only if the call has overwritten them.
    bool bound = true;
    CNBString text("stale");
    const std::string closed = std::to_string(NBFreeLoopbackPort());
    // The return value speaks of the exchange with the account server, which worked; whether the
    // LDAP server could be reached is told by bound and text. A caller that read just the return
    // value would take this for a working LDAP connection.
    EXPECT_TRUE(Comms().ValidateLDAPServerConnection("127.0.0.1", closed.c_str(), "dc=nimbra", "kc",
                                                     "cn=kc,dc=nimbra", "pw", bound, text));
    EXPECT_FALSE(bound);
    // Compares the beginning alone, as rfind with position 0 matches nowhere else; what follows it
    // is left open.
    EXPECT_EQ(std::string(text.GetText()).rfind("Unable to connect to the LDAP server", 0), 0u)
        << text.GetText();

    // Both pointers hold an empty list before the call, so finding them null afterwards shows that
    // a refusal clears them instead of leaving the caller with old results.
    std::unique_ptr<CHVLDAPDataRecordList> records(new CHVLDAPDataRecordList);
    std::unique_ptr<CNBStringList> errors(new CNBStringList);
    EXPECT_FALSE(Comms().QueryLDAPServers(records, errors, "Ann", "", "", false, true, 10));
    EXPECT_EQ(records, nullptr) << "a refusal hands nothing over";
    EXPECT_EQ(errors, nullptr);
    EXPECT_EQ(Comms().GetLastStatus(), 6);
    EXPECT_STREQ(Comms().GetLastErrorText().GetText(),
                 "No LDAP Servers have been configured for this Keyholm");

    CNBString errorText;
    ASSERT_TRUE(Comms().QueryExistingLDAPUsers(nullptr, records, errors, errorText));
    // No list and an empty list are both accepted as "no users found".
    EXPECT_EQ(records != nullptr ? records->GetCount() : 0, 0);
    EXPECT_TRUE(errorText.IsEmpty());
}

// The settings and log requests of the server's own windows.
TEST_F(KhConnTest, TheLogAndTheServerSettingsComeAndGoBack) {
    ASSERT_TRUE(LogOnAsAdministrator());
    std::unique_ptr<CKHLogMessageList> log;
    ASSERT_TRUE(Comms().GetLogList(log)) << Comms().GetLastErrorText().GetText();
    EXPECT_NE(log, nullptr);

    CKHOptionsEditObj options;
    CNBStringList sources;
    // An entry that must not survive the request; the count of 0 below would otherwise be 1.
    sources.AddText("stale");
    ASSERT_TRUE(Comms().GetKHOptionsEditObj(options, sources))
        << Comms().GetLastErrorText().GetText();
    EXPECT_EQ(sources.GetCount(), 0) << "the list is the answer's, not appended to";
    // Sends back exactly what was read, so the save is tested without changing the server's
    // settings. The database location below is treated the same way.
    EXPECT_TRUE(Comms().SaveKHOptionsEditObj(options)) << Comms().GetLastErrorText().GetText();

    CServerDbLocation location;
    CConfigDbSupportOptions support(false);
    ASSERT_TRUE(Comms().GetServerDbLocation(location, sources, support))
        << Comms().GetLastErrorText().GetText();
    EXPECT_TRUE(Comms().SaveServerDbLocation(location)) << Comms().GetLastErrorText().GetText();

    // The earliest date as the limit; what is tested here is that the server accepts the request.
    // The deletion of all entries has a call of its own below.
    EXPECT_TRUE(Comms().DeleteLogEntriesUpToDate(CHVDateTime(CHVDateTime::kKindMinDate)));
    ASSERT_TRUE(Comms().DeleteAllLogEntries()) << Comms().GetLastErrorText().GetText();
    // Emptied first, so that the list found afterwards must come from the second request and not
    // from the first. How many entries it holds is left open.
    log.reset();
    ASSERT_TRUE(Comms().GetLogList(log));
    EXPECT_NE(log, nullptr);
}

}  // namespace nb_kh_conn_test
