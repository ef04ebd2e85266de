// The account cache on a real native database: loading, the name rules of a
// save, what a save writes and how the update stamp moves, deletion, the
// options and LDAP servers, password expiry and the copies taken for a
// directory call.

#include "accountserver/database/keyholm_db_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace {

// No record id is set here, so SaveUser takes the result as a new user; a test that edits an
// existing user starts from a copy of the cached entry instead. The default password has 8
// characters, well within the 32 that a save accepts, so a refusal comes from the field under
// test.
std::unique_ptr<CHVUser> MakeUser(const char* login, const char* first, const char* last,
                                  const char* password = "Secret12") {
    auto user = std::make_unique<CHVUser>();
    user->SetLoginName(login);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetPassword(password);
    user->SetEnabled(true);
    user->SetGlobal(true);
    return user;
}

// Every date is at noon, so two of them differ by whole days: from 2030-02-20 to 2030-03-01 is 9
// days.
CHVDateTime Date(int16_t year, int16_t month, int16_t day) {
    CHVDateTime date;
    date.SetDateTime(year, month, day, 12, 0, 0);
    return date;
}

class KeyholmDbCacheTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on an open
    // database. The status word is printed to tell why the start failed.
    void SetUp() override {
        ASSERT_TRUE(m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true))
            << m_cache.GetDatabase().GetStatusFlags(-1);
    }
    // The database is closed and gives up its ownership while the host and the folder still exist.
    void TearDown() override {
        m_cache.GetDatabase().Close();
        m_cache.GetDatabase().CleanupForConversionUpgradeMove();
    }

    // Folds id and code into one number: an id of 0 or more for a save that worked, otherwise -100
    // minus the code, so code 5 reads as -105 and the general failure 1 as -101. Neither can be
    // mistaken for an id.
    int32_t Save(const CHVUser& user) {
        int32_t id = -1;
        const int32_t code = m_cache.SaveUser(&user, &id);
        return code == 0 ? id : -100 - code;
    }
    // The pointer leads into the cache's own list, and no guard is taken. A save replaces the
    // cached copy, so look the user up again after a save instead of keeping the pointer.
    const CHVUser* Cached(int32_t id) {
        ArrayIndexT at = 0;
        return m_cache.GetUsers().FindUserByRecordID(id, at);
    }
    CHVDateTime Stamp() {
        CHVDateTime stamp;
        m_cache.GetUpdateTimeStamp(stamp);
        return stamp;
    }
    // The stored options are read first so that the other settings survive the change of mode. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void SetLDAPMode(int32_t mode) {
        CKHDbOptions options;
        ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
        options.SetLDAPSupportMode(mode);
        ASSERT_EQ(m_cache.SaveKHDbOptions(options), 0);
    }
    // Searches everything captured since the test began, so a line logged by an earlier step of
    // the same test also counts.
    bool Logged(const std::string& text) const {
        const std::vector<std::string> lines = m_log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    // The order matters: members are destroyed from last to first, so the cache goes before the
    // host it refers to and before the folder with its files. The log capture comes first and
    // therefore also sees what the cache logs on its way out.
    nb_log_test::LogCapture m_log;
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    CKeyholmDbCache m_cache{m_host};
};

TEST_F(KeyholmDbCacheTest, ASecondInitializeIsRefusedAndTheStatusWordTellsOfAnUpgrade) {
    EXPECT_TRUE(m_cache.IsInitialized());
    EXPECT_FALSE(m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true));
    EXPECT_TRUE(
        Logged("Unable to initialize the database cache object because it was already "
               "initialized."));
    EXPECT_EQ(m_cache.GetDatabasePath(), (m_folder.Root() + "/KeyholmDir/").c_str());

    // The null directory needs a cache of its own, because m_cache would already be refused for
    // being initialized.
    NBKHTestDbHost host;
    CKeyholmDbCache fresh(host);
    EXPECT_FALSE(fresh.Initialize(kConnectionTypeNative, nullptr, true));
    EXPECT_TRUE(Logged("because the directory parameter was NULL."));

    // 10 is 8 + 2, which shows that the bit is tested within the word rather than the whole word
    // compared; 2 alone asks for no upgrade.
    const struct {
        int32_t status;
        bool upgrade;
    } cases[] = {{0, false}, {8, true}, {10, true}, {16, true}, {2, false}};
    for (const auto& c : cases) {
        m_cache.GetDatabase().SetStatusFlags(c.status);
        EXPECT_EQ(m_cache.NeedsUpgrade(), c.upgrade) << c.status;
    }
    m_cache.GetDatabase().SetStatusFlags(0);
}

TEST_F(KeyholmDbCacheTest, TheNameRulesOfASave) {
    std::unique_ptr<CHVUser> alice = MakeUser("alice", "Alice", "Smith");
    alice->AddOldUsername("oldalice");
    const int32_t aliceId = Save(*alice);
    ASSERT_GE(aliceId, 0);
    const int32_t goneId = Save(*MakeUser("gone", "Gone", "Person"));
    ASSERT_GE(goneId, 0);
    // The deleted user stays in the cached list, which is what the two "gone" rows of the table
    // below depend on.
    ASSERT_EQ(m_cache.DeleteUser(goneId, -1), 0);

    const struct {
        const char* login;
        const char* first;
        const char* last;
        int32_t code;
    } cases[] = {
        {"ALICE", "Other", "One", 5},     // a name in other case
        {"gone", "Other", "One", 5},      // a deleted user's name
        {"OldAlice", "Other", "One", 5},  // another user's former name
        {"bob", "alice", "SMITH", 11},    // first and last name in other case
        {"bob", "GONE", "person", 11},    // a deleted user's names
        {"bob", "  ", "", 7},             // no name
        {"   ", "Bob", "Jones", 13},      // no login name
    };
    // A refused save must leave nothing behind: "bob" is turned down here several times, yet is
    // still free for the save that follows the table.
    for (const auto& c : cases) {
        EXPECT_EQ(Save(*MakeUser(c.login, c.first, c.last)), -100 - c.code) << c.login;
    }
    // 33 characters is one more than kMaxPasswordLength. A password that is too long is refused,
    // while a name that is too long is cut, since a silently shortened password would no longer
    // match what the user types.
    EXPECT_EQ(Save(*MakeUser("bob", "Bob", "Jones", std::string(33, 'x').c_str())), -121);
    EXPECT_EQ(m_cache.ValidateNewUserRecord(nullptr), 1);

    // Trimmed, and cut to 32 characters.
    const int32_t bobId = Save(*MakeUser("  bob  ", " Bob", "Jones "));
    ASSERT_GE(bobId, 0);
    EXPECT_EQ(Cached(bobId)->GetLoginName(), "bob");
    EXPECT_EQ(Cached(bobId)->GetFirstName(), "Bob");
    const std::string longName(40, 'c');
    const int32_t longId = Save(*MakeUser(longName.c_str(), "Carl", "Long"));
    ASSERT_GE(longId, 0);
    EXPECT_EQ(Cached(longId)->GetLoginName(), longName.substr(0, 32).c_str());

    // Alice's own former name is free for her, and a rename keeps the list
    // in the order the login lookup bisects.
    std::unique_ptr<CHVUser> renamed = Cached(aliceId)->CreateCopy();
    renamed->SetLoginName("oldalice");
    // The copy carries Alice's record id, so this is an update and returns the same id. Without
    // leaving the user herself out of the comparison, the former name "oldalice" would be answered
    // with code 5.
    EXPECT_EQ(Save(*renamed), aliceId);
    renamed->SetLoginName("zz-alice");
    EXPECT_EQ(Save(*renamed), aliceId);
    // As "zz-alice" she sorts behind "bob" instead of next to the front. Left in her old place,
    // she would break the order, and a bisecting search could miss her or a neighbour, so both
    // names are looked up.
    EXPECT_NE(m_cache.GetUsers().FindUserByLoginName("zz-alice"), nullptr);
    EXPECT_NE(m_cache.GetUsers().FindUserByLoginName("bob"), nullptr);
}

TEST_F(KeyholmDbCacheTest, TheLDAPAssociationRuleFollowsTheSupportOption) {
    std::unique_ptr<CHVUser> linked = MakeUser("linked", "Lin", "Ked");
    // No server with id 4 was saved. The save under the LDAP-only mode still succeeds, so the rule
    // looks at whether an id is set, not at whether the server exists.
    linked->SetLdapServerId(4);
    EXPECT_EQ(Save(*linked), -120);  // option 0: no association
    SetLDAPMode(kKHLDAPSupportLDAPOnly);
    // The same code 20 answers the opposite case: with LDAP only, a user without a server is
    // refused.
    EXPECT_EQ(Save(*MakeUser("plain", "Pla", "In")), -120);
    const int32_t id = Save(*linked);
    ASSERT_GE(id, 0);
    // A save that changes no name skips every name rule.
    SetLDAPMode(kKHLDAPSupportNone);
    std::unique_ptr<CHVUser> edited = Cached(id)->CreateCopy();
    edited->SetAddress("Elsewhere 1");
    EXPECT_EQ(Save(*edited), id);
    // One changed name is enough to bring the rules back, and the association with server 4 is
    // then refused under mode none, although the address edit just before went through.
    edited->SetFirstName("Linda");
    EXPECT_EQ(Save(*edited), -120);
}

TEST_F(KeyholmDbCacheTest, AnUnchangedSaveWritesNothingAndSavesInOneTickGetTwoStamps) {
    // The clock stands still, so the stamps can differ only through the 1 ms that NextStamp adds
    // when the clock is not later than the last stamp.
    const CHVDateTime tick = Date(2030, 5, 6);
    m_cache.SetClock([tick] { return tick; });
    const int32_t id = Save(*MakeUser("dora", "Dora", "Day"));
    ASSERT_GE(id, 0);
    const CHVDateTime first = Stamp();
    EXPECT_TRUE(first.IsSet());
    EXPECT_EQ(Cached(id)->GetModifiedDate().GetValue(), first.GetValue());

    std::unique_ptr<CHVUser> same = Cached(id)->CreateCopy();
    // An unchanged save counts as success and returns the id, but the stamp stays, so product
    // servers that poll it have no reason to read the users again.
    EXPECT_EQ(Save(*same), id);
    EXPECT_EQ(Stamp().GetValue(), first.GetValue());

    same->SetAddress("Somewhere 2");
    EXPECT_EQ(Save(*same), id);
    const CHVDateTime second = Stamp();
    // The clock still gives the first stamp's time, so the second becomes that time plus 1 ms. The
    // tolerance of half a millisecond allows for rounding but still tells one step from none or
    // two.
    EXPECT_TRUE(first.IsEarlier(second));
    EXPECT_NEAR(second.SecondsSince(first), 0.001, 0.0005);
    EXPECT_EQ(Cached(id)->GetModifiedDate().GetValue(), second.GetValue());
    EXPECT_EQ(Cached(id)->GetAddress(), "Somewhere 2");

    // What was written reads back.
    CHVUserList stored;
    // Read straight from the database into a separate list, so a save that had changed only the
    // cached copy would show up here.
    ASSERT_TRUE(m_cache.GetDatabase().ReadAllUsersIntoUserList(&stored));
    ArrayIndexT at = 0;
    ASSERT_NE(stored.FindUserByRecordID(id, at), nullptr);
    EXPECT_EQ(stored.FindUserByRecordID(id, at)->GetAddress(), "Somewhere 2");
}

TEST_F(KeyholmDbCacheTest, OnlyARealPasswordChangeGrowsTheHistory) {
    std::unique_ptr<CHVUser> user = MakeUser("erin", "Erin", "Eve", "Alpha123");
    const CHVDateTime changed = Date(2020, 1, 1);
    user->SetPasswordChanged(changed);
    user->SetMustChangePassword(true);
    const int32_t id = Save(*user);
    ASSERT_GE(id, 0);

    std::unique_ptr<CHVUser> edited = Cached(id)->CreateCopy();
    // Only the case differs from "Alpha123". The new spelling is stored, but it does not count as
    // a change of password: no history entry, and the date of 2020 stays.
    edited->SetPassword("ALPHA123");
    EXPECT_EQ(Save(*edited), id);
    EXPECT_EQ(Cached(id)->GetPassword(), "ALPHA123");
    EXPECT_EQ(Cached(id)->GetOldPasswords().GetCount(), 0u);
    EXPECT_EQ(Cached(id)->GetPasswordChanged().GetValue(), changed.GetValue());

    // Copied again so that the edit starts from the state the last save left in the cache.
    edited = Cached(id)->CreateCopy();
    edited->SetPassword("Beta4567");
    EXPECT_EQ(Save(*edited), id);
    const CHVUser* saved = Cached(id);
    ASSERT_EQ(saved->GetOldPasswords().GetCount(), 1u);
    // Entries count from 1. The history holds the password as it stood just before this change,
    // "ALPHA123", and not the first spelling.
    EXPECT_EQ(saved->GetOldPasswords().GetEntry(1)->GetPassword(), "ALPHA123");
    EXPECT_TRUE(changed.IsEarlier(saved->GetPasswordChanged()));
    EXPECT_FALSE(saved->MustChangePassword());
}

TEST_F(KeyholmDbCacheTest, DeletingKeepsTheUserCompletionFlagndMovesTheStampAlsoForAnUncachedId) {
    const int32_t id = Save(*MakeUser("fred", "Fred", "Fox"));
    ASSERT_GE(id, 0);
    CHVDateTime before = Stamp();
    EXPECT_EQ(m_cache.DeleteUser(id, -1), 0);
    EXPECT_TRUE(Cached(id)->IsDeleted());
    EXPECT_TRUE(before.IsEarlier(Stamp()));
    EXPECT_TRUE(
        Logged("5 A user was deleted from the database.  The user's internal record ID was " +
               std::to_string(id) + " and the first/last name was Fred Fox."));
    EXPECT_EQ(Save(*MakeUser("fred", "Other", "Name")), -105);
    EXPECT_EQ(m_cache.SaveUser(Cached(id), nullptr), 1);  // a deleted user is not saved

    // Stored behind the cache's back.
    std::unique_ptr<CHVUser> hidden = MakeUser("hidden", "Hid", "Den");
    // The row goes straight into the database, so the cached list does not hold it. DeleteUser
    // must still delete it and move the stamp.
    const int32_t hiddenId = m_cache.GetDatabase().SaveUserRecord(hidden.get(), true);
    ASSERT_GE(hiddenId, 0);
    before = Stamp();
    EXPECT_EQ(m_cache.DeleteUser(hiddenId, -1), 0);
    EXPECT_TRUE(before.IsEarlier(Stamp()));
    EXPECT_EQ(m_cache.DeleteUser(-1, -1), 1);
}

TEST_F(KeyholmDbCacheTest, AFailedWriteLockChangesNothing) {
    const int32_t id = Save(*MakeUser("gina", "Gina", "Gold"));
    ASSERT_GE(id, 0);
    CKHDbCacheLockState& state = m_cache.GetLockState();
    // Short time-outs let the writer give up after some tens of milliseconds instead of the usual
    // wait.
    state.m_nDrainTimeoutMs = 20;
    state.m_nDrainAfterCleanUpTimeoutMs = 20;
    CKHDbCacheLock reader(&state);
    ASSERT_TRUE(reader.ReadLock());
    const CHVDateTime before = Stamp();
    std::unique_ptr<CHVUser> edited = Cached(id)->CreateCopy();
    edited->SetAddress("Changed");
    int32_t saveCode = 0;
    int32_t deleteCode = 0;
    // The writer has to be another thread, because this one holds the read guard. Joining it
    // before the checks keeps the guard held through both attempts and makes the two codes
    // readable here.
    std::thread([&] {
        saveCode = m_cache.SaveUser(edited.get(), nullptr);
        deleteCode = m_cache.DeleteUser(id, -1);
    }).join();
    EXPECT_EQ(saveCode, 1);
    EXPECT_EQ(deleteCode, 1);
    EXPECT_EQ(Cached(id)->GetAddress(), "");
    EXPECT_FALSE(Cached(id)->IsDeleted());
    EXPECT_EQ(Stamp().GetValue(), before.GetValue());
    EXPECT_TRUE(Logged("Unable to obtain a CKHDbCacheLock write cache lock."));
}

TEST_F(KeyholmDbCacheTest, OptionsAndLDAPServersAreSavedThroughTheCache) {
    int hookCalls = 0;
    m_cache.SetOptionsChangedHook([&] { ++hookCalls; });
    CKHDbOptions options;
    ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
    options.SetMessageLogLevel(4);
    options.SetEventLogLevel(3);
    options.SetWriteAllToStartupLog(true);
    const CHVDateTime before = Stamp();
    ASSERT_EQ(m_cache.SaveKHDbOptions(options), 0);
    EXPECT_EQ(hookCalls, 1);
    // Options alone do not move the stamp; the saved server list further down does.
    EXPECT_EQ(Stamp().GetValue(), before.GetValue());
    // The outputs start with values that differ from the expected ones, such as 9 for mail and "x"
    // for the first text, so a field that the call forgot to write would fail its check.
    int16_t db = 0, system = 0, mail = 9, last = 0;
    bool all = false;
    CNBString a("x"), b("y");
    ASSERT_TRUE(m_cache.GetLogOptions(db, system, mail, a, b, all, last));
    EXPECT_EQ(db, 4);
    EXPECT_EQ(system, 3);
    EXPECT_EQ(mail, 0);
    EXPECT_TRUE(a.IsEmpty() && b.IsEmpty());
    EXPECT_TRUE(all);
    EXPECT_EQ(last, 1);

    CHVLDAPServerList servers;
    auto* server = new CHVLDAPServer;
    server->SetName("Main");
    server->SetHost("127.0.0.1");
    server->SetRecordID(77);  // unknown to the cache: stored as new
    servers.AddItem(server);
    ASSERT_EQ(m_cache.SaveLDAPServerList(servers), 0);
    ASSERT_EQ(m_cache.GetLDAPServers().GetCount(), 1u);
    const int32_t serverId = m_cache.GetLDAPServers().GetServerAt(1)->GetRecordID();
    EXPECT_NE(serverId, 77);
    EXPECT_GE(serverId, 0);
    EXPECT_TRUE(before.IsEarlier(Stamp()));
    CHVLDAPServerList stored;
    ASSERT_TRUE(m_cache.GetDatabase().ReadAllLDAPServers(&stored));
    EXPECT_NE(stored.FindServerByRecordID(serverId), nullptr);

    // With the real id the entry now counts as the known server, so the second save is an update.
    // The pointer still leads into the local list, while the cache holds its own copy, whose
    // password stays empty after the refusal.
    server->SetRecordID(serverId);
    server->SetPassword(std::string(33, 'p').c_str());
    EXPECT_EQ(m_cache.SaveLDAPServerList(servers), 21);
    EXPECT_EQ(m_cache.GetLDAPServers().GetServerAt(1)->GetPassword(), "");
}

TEST_F(KeyholmDbCacheTest, ExpiryFlagsOnlyActiveUsersWithoutADirectory) {
    SetLDAPMode(kKHLDAPSupportBoth);
    CKHDbOptions options;
    ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
    // On 2030-03-01, "recent" is 9 days old and passes, "old" is 59 days old and exceeds the 30,
    // and "weak" is 9 days old but has 3 characters where 6 are needed. The other two would fail
    // on both counts and are spared only for their directory or for being disabled.
    options.GetPasswordOptions().m_nMinLength = 6;
    options.GetPasswordOptions().m_nExpiryDays = 30;
    ASSERT_EQ(m_cache.SaveKHDbOptions(options), 0);
    m_cache.SetClock([] { return Date(2030, 3, 1); });

    std::unique_ptr<CHVUser> recent = MakeUser("recent", "Re", "Cent", "Good1234");
    recent->SetPasswordChanged(Date(2030, 2, 20));
    std::unique_ptr<CHVUser> old = MakeUser("old", "Ol", "D", "Good1234");
    old->SetPasswordChanged(Date(2030, 1, 1));
    std::unique_ptr<CHVUser> weak = MakeUser("weak", "We", "Ak", "abc");
    weak->SetPasswordChanged(Date(2030, 2, 20));
    std::unique_ptr<CHVUser> directory = MakeUser("directory", "Di", "Rectory", "abc");
    directory->SetLdapServerId(3);
    directory->SetPasswordChanged(Date(2020, 1, 1));
    std::unique_ptr<CHVUser> inactive = MakeUser("inactive", "In", "Active", "abc");
    inactive->SetEnabled(false);
    inactive->SetPasswordChanged(Date(2020, 1, 1));
    const struct {
        const CHVUser* user;
        bool flagged;
    } cases[] = {{recent.get(), false},
                 {old.get(), true},
                 {weak.get(), true},
                 {directory.get(), false},
                 {inactive.get(), false}};
    std::vector<int32_t> ids;
    for (const auto& c : cases) {
        // The save takes "abc" despite the minimum length of 6; that rule is applied by the expiry
        // check.
        ids.push_back(Save(*c.user));
        ASSERT_GE(ids.back(), 0) << c.user->GetLoginName().GetText();
    }
    m_cache.CheckUserPasswordsForExpiration();
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Cached(ids[i])->MustChangePassword(), cases[i].flagged)
            << cases[i].user->GetLoginName().GetText();
    }
}

TEST_F(KeyholmDbCacheTest, ADirectoryCallGetsCopiesAndNoGuard) {
    SetLDAPMode(kKHLDAPSupportBoth);
    CHVLDAPServerList servers;
    auto* server = new CHVLDAPServer;
    server->SetName("Main");
    servers.AddItem(server);
    ASSERT_EQ(m_cache.SaveLDAPServerList(servers), 0);
    const int32_t serverId = m_cache.GetLDAPServers().GetServerAt(1)->GetRecordID();
    std::unique_ptr<CHVUser> user = MakeUser("henry", "Henry", "Hill");
    user->SetLdapServerId(serverId);
    ASSERT_GE(Save(*user), 0);
    ASSERT_GE(Save(*MakeUser("ivy", "Ivy", "Ice")), 0);

    std::unique_ptr<CHVUser> copy;
    std::unique_ptr<CHVLDAPServer> serverCopy;
    ASSERT_TRUE(m_cache.CopyUserAndLDAPServer("HENRY", copy, serverCopy));
    EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 0);
    ASSERT_TRUE(copy && serverCopy);
    EXPECT_EQ(copy->GetPassword(), "Secret12");
    EXPECT_EQ(serverCopy->GetName(), "Main");
    EXPECT_NE(copy.get(), m_cache.GetUsers().FindUserByLoginName("henry"));

    // The same two pointers are passed again, so the server copy left from "henry" must be cleared
    // for a user without a server.
    ASSERT_TRUE(m_cache.CopyUserAndLDAPServer("ivy", copy, serverCopy));
    EXPECT_EQ(serverCopy, nullptr);
    EXPECT_FALSE(m_cache.CopyUserAndLDAPServer("nobody", copy, serverCopy));
    EXPECT_EQ(copy, nullptr);
}

TEST_F(KeyholmDbCacheTest, AUserWhoseServerIsGoneGetsTheIssueBitFromTheResync) {
    SetLDAPMode(kKHLDAPSupportBoth);
    std::unique_ptr<CHVUser> user = MakeUser("jack", "Jack", "Jones");
    user->SetLdapServerId(42);
    const int32_t id = Save(*user);
    ASSERT_GE(id, 0);
    const int32_t plainId = Save(*MakeUser("kate", "Kate", "King"));
    // A missing server marks the user but does not make the resync itself fail.
    EXPECT_TRUE(m_cache.ResyncLDAPUsers());
    EXPECT_EQ(Cached(id)->GetReserved() & CKeyholmDbCache::kLDAPIssueBit,
              CKeyholmDbCache::kLDAPIssueBit);
    EXPECT_EQ(Cached(plainId)->GetReserved(), 0);
    EXPECT_EQ(KHCacheGuardsHeldByCurrentThread(), 0);

    // And from the next start.
    m_cache.GetDatabase().Close();
    // The second cache opens the same files, so the first has to close them and give up its
    // ownership beforehand. The issue bit is not stored, so finding it after the restart proves
    // that Initialize ran the check again.
    m_cache.GetDatabase().CleanupForConversionUpgradeMove();
    NBKHTestDbHost host;
    CKeyholmDbCache restarted(host);
    ASSERT_TRUE(restarted.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true));
    ArrayIndexT at = 0;
    ASSERT_NE(restarted.GetUsers().FindUserByRecordID(id, at), nullptr);
    EXPECT_EQ(restarted.GetUsers().FindUserByRecordID(id, at)->GetReserved() &
                  CKeyholmDbCache::kLDAPIssueBit,
              CKeyholmDbCache::kLDAPIssueBit);
    restarted.GetDatabase().Close();
    restarted.GetDatabase().CleanupForConversionUpgradeMove();
}

}  // namespace
