// The product-server session on a real native account database: the save
// rules of 2088, password changes, the logon checks with their failed-logon
// delay and the built-in administrator, the batch update, and the save
// codes' texts.

#include "accountserver/app/kh_server_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accountserver/app/kh_connected_products.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/account_messages_oldv1.h"
#include "common/log_test_support.h"
#include "common/wire/message_test_support.h"
#include "model/options/password_options.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds a local user that passes the save and logon rules unless a test changes it. The user is
// enabled here because a logon of a disabled one is refused with 108 before its password is looked
// at.
std::unique_ptr<CHVUser> NewUser(const char* login, const char* first, const char* last,
                                 const char* password = "Harbour7") {
    auto user = std::make_unique<CHVUser>();
    user->SetLoginName(login);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetPassword(password);
    user->SetEnabled(true);
    return user;
}

// Every test gets its own account database in a temporary folder, and a session wired to it as it
// would be for a product server. The tests send whole requests through HandleRequest, so the
// dispatch by request type is exercised along with the handlers.
class KHServerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true));
        m_session.SetKHDbCache(&m_cache);
        m_session.SetClientAddress("10.0.0.9");
        // The clock stands still, so no refusal ages between two logons, and the waits are
        // recorded in m_slept instead of being slept. That makes the sequence of waits exact and
        // the tests fast.
        m_delay.SetClockForTest([] { return int64_t{1000000}; },
                                [this](int32_t ms) { m_slept.push_back(ms); });
        m_session.SetFailedLogonDelay(&m_delay);
    }
    // Closes the database while the folder still exists; the members, the folder among them, are
    // destroyed only after TearDown has run.
    void TearDown() override { m_cache.GetDatabase().Close(); }

    // The answer of a 2088 save of the user.
    std::unique_ptr<CNBRequestResponse> Save(std::unique_ptr<CHVUser> user, bool newUser,
                                             const char* former = "") {
        // The request takes ownership of the user, so a test must read what it needs from the user
        // before calling this. The former name matters only for a rename and stays empty
        // otherwise.
        CKHRequestSaveUser save;
        save.SetSessionId(7);
        save.m_user.Own(std::move(user));
        save.m_bNewUser = newUser;
        save.m_strFormerLoginName = former;
        return m_session.HandleRequest(save);
    }
    // Gives the record id, or -1 when no user has the login name. A deleted user can still be
    // found by name, so -1 means that no such record is there, not that the user may not log on.
    int32_t Stored(const char* login) {
        const CHVUser* user = m_cache.GetUsers().FindUserByLoginName(login);
        return user != nullptr ? user->GetRecordID() : -1;
    }
    // Sends a logon with session id 7 and returns the status. Both 0 and 148 let the user in, the
    // latter with a password change due; the other statuses must replace the 7 by -1, or the
    // product server could take a refusal for an open session.
    int Logon(const char* login, const char* password) {
        CKHRequestUserLogon logon;
        logon.SetSessionId(7);
        logon.m_strLoginName = login;
        logon.m_strPassword = password;
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(logon);
        if (answer->GetStatus() != 0 && answer->GetStatus() != 148) {
            EXPECT_EQ(answer->GetSessionId(), -1) << "a refusal must not look like a session";
        }
        return answer->GetStatus();
    }
    // Reads the stored options, changes two of them and saves them back, so the others keep their
    // values. Without a second argument the expiry period becomes 0, which switches off password
    // ageing.
    void Options(int32_t ldapMode, int16_t expiryDays = 0) {
        CKHDbOptions options;
        ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
        options.SetLDAPSupportMode(ldapMode);
        options.GetPasswordOptions().m_nExpiryDays = expiryDays;
        ASSERT_EQ(m_cache.SaveKHDbOptions(options), 0);
    }

    // The order of the members counts: the cache is built from the host and the session from the
    // product list, so each must come after what it refers to. Destruction runs the other way
    // round, which leaves the folder until last.
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    CKeyholmDbCache m_cache{m_host};
    CKHConnectedProductList m_products;
    CKHServerSession m_session{m_products};
    CNBFailedLogonDelay m_delay{250};
    std::vector<int32_t> m_slept;
};

// Walks one user through creation, a rename and the way back, since each step depends on the names
// the earlier ones left behind in the database.
TEST_F(KHServerSessionTest, SaveKeepsTheUserNameRules) {
    auto first = Save(NewUser("alee", "Ann", "Lee"), true);
    ASSERT_EQ(first->GetStatus(), 0) << first->GetMessageText().GetText();
    // The answer to a save carries the stored user, from which the product server learns the
    // record id the database assigned.
    auto* saved = dynamic_cast<CKHRequestSaveUserResp*>(first.get());
    ASSERT_TRUE(saved != nullptr && saved->m_user);
    EXPECT_EQ(saved->m_user->GetRecordID(), Stored("alee"));

    // The same name again, in another case: taken.
    auto again = Save(NewUser("ALEE", "Al", "Other"), true);
    EXPECT_EQ(again->GetStatus(), 86);

    // Renamed (the product server keeps the old name in the history): the
    // old name stays taken for others.
    auto renamed = NewUser("annlee", "Ann", "Lee");
    // The record id ties the save to the stored user; with the new-user flag off, this is an
    // update of that record and not a second user.
    renamed->SetRecordID(Stored("alee"));
    renamed->AddOldUsername("alee");
    ASSERT_EQ(Save(std::move(renamed), false, "alee")->GetStatus(), 0);
    ASSERT_NE(Stored("annlee"), -1);
    auto reuse = Save(NewUser("alee", "Bo", "Other"), true);
    EXPECT_EQ(reuse->GetStatus(), 86);
    EXPECT_EQ(std::string(reuse->GetMessageText().GetText()),
              "The specified username has been used by another user in the past. \n"
              "Usernames cannot be reused because they may appear in historical log files. \n"
              "Please enter a unique username.");
    // Back to its own former name: accepted.
    auto back = NewUser("alee", "Ann", "Lee");
    // The same record takes its old name again. The history blocks a name only for other records,
    // so the id decides between this case and the refusal just above.
    back->SetRecordID(Stored("annlee"));
    EXPECT_EQ(Save(std::move(back), false, "annlee")->GetStatus(), 0);

    // A new user without a password but told to change it skips the rules.
    auto blank = NewUser("blank", "Bea", "Blank", "");
    blank->SetMustChangePassword(true);
    EXPECT_EQ(Save(std::move(blank), true)->GetStatus(), 0);

    // Only LDAP users: a new local user is refused, 86 wins over 197.
    Options(kKHLDAPSupportLDAPOnly);
    // The name carl is free, so the check gets as far as the LDAP mode and gives 197. The name
    // blank was stored above, so the next save breaks both rules and must report the name.
    EXPECT_EQ(Save(NewUser("carl", "Carl", "New"), true)->GetStatus(), 197);
    EXPECT_EQ(Save(NewUser("blank", "Carl", "New"), true)->GetStatus(), 86);

    // A save request that holds no user at all is answered with 11 and must not reach the name
    // checks.
    CKHRequestSaveUser without;
    EXPECT_EQ(m_session.HandleRequest(without)->GetStatus(), 11);
}

// Covers the results of ChangeUserPassword that a product server can cause: the current password
// again, a new one, and an unknown user. Each change is then checked by real logons.
TEST_F(KHServerSessionTest, PasswordChangeRefusesTheCurrentPasswordAndSavesANewOne) {
    ASSERT_EQ(Save(NewUser("alee", "Ann", "Lee", "Harbour7"), true)->GetStatus(), 0);
    CKHRequestProductUserChangePassword change;
    change.SetSessionId(7);
    change.m_strLoginName = "alee";
    change.m_strPassword = "Harbour7";
    auto same = m_session.HandleRequest(change);
    EXPECT_EQ(same->GetStatus(), 148);
    // Here 148 is a refusal and loses the session id, unlike the 148 of a logon, which lets the
    // user in.
    EXPECT_EQ(same->GetSessionId(), -1);
    EXPECT_EQ(std::string(same->GetMessageText().GetText()),
              "The current password cannot be reused.  Please select another password.");

    change.m_strPassword = "Lighthouse9";
    auto changed = m_session.HandleRequest(change);
    EXPECT_EQ(changed->GetStatus(), 0);
    EXPECT_EQ(changed->GetSessionId(), 7);
    // The new password was saved as Lighthouse9; the logon in lower case passes because passwords
    // are compared without regard to case. The old password must fail from now on.
    EXPECT_EQ(Logon("alee", "lighthouse9"), 0);
    EXPECT_EQ(Logon("alee", "Harbour7"), 4);

    change.m_strLoginName = "nobody";
    EXPECT_EQ(m_session.HandleRequest(change)->GetStatus(), 16);
}

// The first part checks the status for each state a user can be in, and the second the waits after
// refusals. The second part builds on the refusals the first one has already counted.
TEST_F(KHServerSessionTest, LogonChecksStateAndPasswordAndWaitsPerUserAfterRefusals) {
    ASSERT_EQ(Save(NewUser("alee", "Ann", "Lee"), true)->GetStatus(), 0);
    auto off = NewUser("boff", "Bo", "Off");
    off->SetEnabled(false);
    ASSERT_EQ(Save(std::move(off), true)->GetStatus(), 0);
    auto must = NewUser("cmust", "Cy", "Must");
    must->SetMustChangePassword(true);
    ASSERT_EQ(Save(std::move(must), true)->GetStatus(), 0);
    ASSERT_EQ(Save(NewUser("dgone", "Di", "Gone"), true)->GetStatus(), 0);
    // The record is only marked as deleted and is still found by its name, which is why the logon
    // below gives 108 and not 3.
    ASSERT_EQ(m_cache.DeleteUser(Stored("dgone"), -1), 0);

    nb_log_test::LogCapture log;
    struct Case {
        const char* login;
        const char* password;
        int status;
    };
    // The order of the checks shows in the statuses. An empty or unknown name gives 3 whatever the
    // password, and boff and dgone give 108 although their password is right, because the state is
    // checked before it. For cmust the password passes and 148 asks for a change.
    const Case cases[] = {
        {"alee", "HARBOUR7", 0},
        {"alee", "harbour8", 4},
        {"", "x", 3},
        {"zed", "x", 3},
        {"boff", "Harbour7", 108},
        {"cmust", "Harbour7", 148},
        {"dgone", "Harbour7", 108},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logon(c.login, c.password), c.status) << c.login << " " << c.password;
    }
    // The logon with 148 made cmust the session's user, and the refusal of dgone after it did not
    // change that.
    EXPECT_EQ(m_session.GetUserRecordID(), Stored("cmust"));
    // The lines are taken before the next logons, so that only the cases above count. The address
    // in them is the one SetUp gave the session, as these requests name none.
    const std::vector<std::string> lines = log.Lines();
    auto logged = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(
        logged("4 A user's attempt to log into the database from [10.0.0.9] failed due to "
               "an invalid password."));
    EXPECT_TRUE(
        logged("4 A user's attempt to log into the database from [10.0.0.9] failed due to "
               "an invalid username."));

    // The wait grows per user behind one product server, and a logon resets it.
    m_slept.clear();
    Logon("alee", "bad");
    Logon("alee", "bad");
    Logon("boff", "Harbour7");
    Logon("alee", "Harbour7");
    Logon("alee", "bad");
    // The refusals above count too: alee and boff had one each. So alee waits 500 and then 1000,
    // doubling from the 250 of the first refusal, while boff stands at its second and waits 500.
    // The good logon of alee adds no wait and clears the count, so the next refusal starts at 250
    // again.
    EXPECT_EQ(m_slept, (std::vector<int32_t>{500, 1000, 500, 250}));
}

TEST_F(KHServerSessionTest, TheBuiltInAdministratorWithoutPasswordOnlyFromThisComputer) {
    // Creating the database already adds the built-in administrator, without a password; no test
    // saves it.
    ASSERT_NE(Stored(kKHBuiltInAdministrator), -1);
    // The empty password equals the stored one, yet the user logon is refused with 4. Only the
    // administrator logon below, with a loopback address in its request, gets in.
    EXPECT_EQ(Logon(kKHBuiltInAdministrator, ""), 4);
    struct Case {
        const char* address;
        int status;
    };
    for (const Case& c : {Case{"127.0.0.1", 0}, Case{"127.8.9.10", 0}, Case{"::1", 0},
                          Case{"192.0.2.7", 4}, Case{"", 4}, Case{"localhost", 4}}) {
        CKHRequestNBAdminLogon logon;
        logon.SetSessionId(7);
        logon.m_strLoginName = kKHBuiltInAdministrator;
        logon.m_strClientAddress = c.address;
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(logon);
        EXPECT_EQ(answer->GetStatus(), c.status) << c.address;
        // The flag and the session id say the same as the status.
        auto* typed = dynamic_cast<CKHRequestNBAdminLogonResp*>(answer.get());
        // The cast checks that a refusal has the typed answer too, not a plain response; the flag
        // read next exists only there.
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->m_bLoggedOn, c.status == 0) << c.address;
        EXPECT_EQ(answer->GetSessionId(), c.status == 0 ? 7 : -1) << c.address;
    }
}

// The batch mixes new users, one already stored and one that clashes, so a single run shows the
// save, the skip and the stop.
TEST_F(KHServerSessionTest, BatchUpdateSavesSkipsAndStopsAtTheFirstFailure) {
    ASSERT_EQ(Save(NewUser("alee", "Ann", "Lee"), true)->GetStatus(), 0);
    nb_log_test::LogCapture log;
    CKHRequestBatchUserUpdateForDBConversion batch;
    // In the order sent, as a read request holds them.
    auto send = [&](std::unique_ptr<CHVUser> user) {
        // The list stores items as plain values, so the pointer is released from its owner and
        // cast; from here on the list holds the only pointer to the user.
        batch.m_users.AppendItem(reinterpret_cast<ListValue>(user.release()));
    };
    send(NewUser("u1", "One", "User"));
    send(NewUser("u2", "Two", "User"));
    // The same person as the stored one: skipped with a warning.
    send(NewUser("alee", "Ann", "Lee"));
    send(NewUser("u4", "Four", "User"));
    // Another person with a stored login name: the batch stops here.
    send(NewUser("alee", "Zed", "Other"));
    send(NewUser("u6", "Six", "User"));
    auto answer = m_session.HandleRequest(batch);
    EXPECT_EQ(answer->GetStatus(), 86);
    EXPECT_EQ(std::string(answer->GetMessageText().GetText()),
              "An upgrade process failed when attempting to add a new user with the same "
              "username, alee, as an existing Keyholm user.");
    // The users saved before the failure stay in the database: a batch is not undone as a whole.
    // The user u4 shows that the skipped one before it did not end the batch.
    for (const char* saved : {"u1", "u2", "u4"}) {
        EXPECT_NE(Stored(saved), -1) << saved;
    }
    // The user u6 was valid but came after the clash, so it must not have been saved.
    EXPECT_EQ(Stored("u6"), -1);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "3 During an upgrade process a requested new user with the username alee "
                        "was found on the Keyholm. The existing Keyholm user was used instead."),
              lines.end());
}

// Runs the version 1 messages through the same session and database, to show that they reach the
// same rules with their own request and answer types.
TEST_F(KHServerSessionTest, VersionOneRegistersItsVersionsAndSendsEveryUser) {
    ASSERT_EQ(Save(NewUser("alee", "Ann", "Lee"), true)->GetStatus(), 0);
    for (const auto& [kind, version] :
         {std::pair<int16_t, int32_t>{92, 0x60100}, std::pair<int16_t, int32_t>{94, 0x20100},
          std::pair<int16_t, int32_t>{93, 0}}) {
        // Only the product kind is set in the request, and the version expected in the list
        // follows from it: 92 gives 0x60100, 94 gives 0x20100 and 93 gives 0.
        CKHRequestProductServerStartup_Oldv1 startup;
        startup.m_nProductKind = kind;
        EXPECT_EQ(m_session.HandleRequest(startup)->GetStatus(), 0);
        // Without this flag a product that was never registered would pass, because the version
        // check inside the loop would not run at all.
        bool found = false;
        for (const SKHConnectedProduct& product : m_products.GetConnectedProducts()) {
            if (product.m_nProductKind == kind) {
                found = true;
                EXPECT_EQ(product.m_nProductVersion, version) << kind;
            }
        }
        EXPECT_TRUE(found) << kind;
    }
    CKHRequestUpdateProductServer_Oldv1 update;
    auto answer = m_session.HandleRequest(update);
    auto* users = dynamic_cast<CKHRequestUpdateProductServerResp_Oldv1*>(answer.get());
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(users->m_users);
    EXPECT_EQ(users->m_users->GetCount(), 2);  // with the built-in administrator
    // The answer ends with the byte 0 after the time stamp.
    const NBBytes bytes = WireBytes(*answer);
    // Stops the test here on an empty answer, since back() must not be called on an empty
    // container.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0);

    CKHRequestUserLogon_Oldv1 logon;
    logon.m_strLoginName = "alee";
    logon.m_strPassword = "harbour7";
    // The request names the end user's own address, which differs from the address of the product
    // server's connection.
    logon.m_strClientAddress = "10.9.9.9";
    EXPECT_EQ(m_session.HandleRequest(logon)->GetStatus(), 0);
    CKHRequestUserLogoff_Oldv1 logoff;
    logoff.m_strLoginName = "nobody";
    // A logoff is looked up by login name as well, so an unknown one gives 3 as it does at a
    // logon.
    EXPECT_EQ(m_session.HandleRequest(logoff)->GetStatus(), 3);
}

TEST(KHSessionTest, SaveCodesAndPasswordAge) {
    // The session has no cache. Code 20 therefore cannot read the LDAP mode and gets the text for
    // a server association that is refused; code 77 is in no table and shows the fallback with its
    // number.
    CKHSession session;
    struct Code {
        int32_t code;
        uint8_t status;
        const char* text;
    };
    for (const Code& c :
         {Code{1, 12, "General error in saving result."}, Code{3, 6, "Record not found."},
          Code{13, 23, "A username must be specified."},
          Code{21, 23, "Passwords cannot be longer than 32 characters."},
          Code{20, 23, "You cannot add a user that is associated with a LDAP Server"},
          Code{77, 12, "Save error [77] occurred."}}) {
        CNBString text;
        EXPECT_EQ(session.GetSaveErrorResult(c.code, text), c.status) << c.code;
        EXPECT_STREQ(text.GetText(), c.text);
    }

    CHVDateTime now;
    // From 1 March to 31 March, both at 12:00, are exactly 30 days. A period of 30 has therefore
    // just run out, 31 has not, and 0 never does.
    now.SetDateTime(2026, 3, 31, 12, 0, 0);
    CHVDateTime changed;
    changed.SetDateTime(2026, 3, 1, 12, 0, 0);
    CHVUser user;
    user.SetPasswordChanged(changed);
    CNBPasswordOptions rules;
    rules.m_nExpiryDays = 30;
    EXPECT_TRUE(CKHSession::IsPasswordChangeRequired(user, rules, now));
    rules.m_nExpiryDays = 31;
    EXPECT_FALSE(CKHSession::IsPasswordChangeRequired(user, rules, now));
    rules.m_nExpiryDays = 0;
    EXPECT_FALSE(CKHSession::IsPasswordChangeRequired(user, rules, now));
    // The flag wins over the period, which is still 0 here.
    user.SetMustChangePassword(true);
    EXPECT_TRUE(CKHSession::IsPasswordChangeRequired(user, rules, now));
}

}  // namespace
