// The upgrade of a "1.0b" native account database: its reader tables on
// hand-built old files, the upgrade of users and log rows, the tables taken
// over as files, and the in-place upgrade that swaps the new files in.

#include "accountserver/database/ver_independent_keyholm_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/keyholm_db_converter.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/database/ver10b_keyholm_db.h"
#include "accountserver/protocol/kh_log_message.h"
#include "common/log_test_support.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/keyholm10b/keyholm10b_db.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace ver_independent_keyholm_db_test {

using nb_keyholm10b_fixture::Keyholm10bDb;
using nb_keyholm10b_fixture::User10b;
using nb_keyholm10b_fixture::UserRow;

// Two live users (one with IsLDAP), a deleted one with child rows of its
// own, and three log rows of which one is deleted.
Keyholm10bDb SampleDb() {
    // The record ids link the tables: users 1, 4 and 7 are referred to by number in the child rows
    // further down, so changing an id here means changing those rows as well.
    Keyholm10bDb db;
    db.users.push_back(UserRow({1, "System", "Administrator", "Administrator", "adminpw"}));
    User10b jane(4, "Jane", "Doe", "jdoe", "s3cret");
    jane.logout = "2019030410:11:12";
    // The line break has to survive the upgrade byte for byte; the first test compares the whole
    // string.
    jane.notes = "first line\r\nsecond line";
    jane.company = "Example Ltd";
    jane.address = "1 Main Street";
    jane.customer = true;
    // Has no counterpart after the upgrade: the first test expects her LDAP server id to be -1 in
    // spite of this flag.
    jane.ldap = true;
    jane.denied = "2001,2002";
    // The sense turns round on the way: a disabled flag that is set here is read back as
    // IsEnabled() being false.
    jane.disabled = true;
    jane.passwordChanged = "2018123123:59:58";
    jane.mustChange = true;
    db.users.push_back(UserRow(jane));
    User10b gone(7, "Gone", "User", "gone", "x");
    gone.deleted = true;
    db.users.push_back(UserRow(gone));
    db.types.push_back({{"1", "1"}});
    // The second value is the owner's user record id, so row 1 belongs to user 4 and row 2 to the
    // deleted user 7. The e-mail and former password rows are laid out the same way.
    db.phones.push_back({{"1", "4", "1", "555-0100"}});
    db.phones.push_back({{"2", "7", "3", "555-0177"}});
    db.emails.push_back({{"1", "4", "1", "jane@example.com"}});
    db.emails.push_back({{"2", "7", "1", "gone@example.com"}});
    db.oldPasswords.push_back(
        {{"1", "4",
          nb_keyholm10b_fixture::Seal("older", nb_keyholm10b_fixture::kOldPasswordStrength),
          "2017010112:00:00"}});
    db.oldPasswords.push_back(
        {{"2", "7", nb_keyholm10b_fixture::Seal("y", nb_keyholm10b_fixture::kOldPasswordStrength),
          ""}});
    db.options.push_back({{"1", "Minimum password length", "6"}});
    // Ids from 100 up are far above what a new table gives its first two rows, which lets a test
    // tell new ids from copied ones.
    db.log.push_back({{"100", "2020010208:00:00", "2", "disk full", "28", "jdoe"}});
    db.log.push_back({{"101", "2020010209:00:00", "5", "removed row", "0", ""}, true});
    db.log.push_back({{"102", "2020010210:30:00", "3", "low memory", "0", ""}});
    return db;
}

// Gives a date as text like "2019030410:11:12", year first and of fixed width, so that comparing
// or sorting the strings follows the order in time.
std::string Storage(const CHVBaseDateTime& when) {
    CNBString text;
    when.GetStorageText(text);
    return text.GetText();
}

// A database folder below a temporary root, as the server keeps it.
struct OldDbFolder {
    OldDbFolder() {
        // The closing slash is needed, since the tests append file names to dir directly.
        // UpgradedDb is handed the root instead, and the server's own open finds this subfolder
        // below it.
        dir = folder.Root() + "/KeyholmServDb/";
        std::filesystem::create_directories(dir);
    }
    NBTempFolder folder;
    std::string dir;
};

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    // Keyed by full path, so comparing two snapshots shows added and removed files as well as
    // changed ones. Folders go in with a fixed marker, which makes even an empty new folder
    // visible.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        files[entry.path().string()] =
            entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : std::string("<dir>");
    }
    return files;
}

// A freshly built current database in the folder, open as the upgrade
// writes it: given record ids, no default rows.
struct NewDb {
    // Building, switching to conversion mode and opening have to follow one another. A failed
    // build skips the open and leaves opened false, so callers need to check just that one flag.
    explicit NewDb(const std::string& directory) : db(host) {
        CKHServerDbBuilder builder(false);
        builder.SetInsertDefaults(false);
        built = builder.BuildCodeBaseServerDbInDirectory(directory.c_str());
        CServerDbLocation location;
        location.m_nType = kConnectionTypeNative;
        location.m_strDirectory.Assign(directory.c_str());
        // Set ahead of Initialize, so the database is already in conversion mode while its tables
        // are opened.
        db.SetConversionMode(true);
        opened = built && db.Initialize(location, true, true);
    }
    ~NewDb() { db.CleanupForConversionUpgradeMove(); }
    // Declared before db because members are constructed in this order and db takes the host in
    // its constructor; it also outlives db on the way out.
    NBKHTestDbHost host;
    CKeyholmDB db;
    bool built = false;
    bool opened = false;
};

// The upgraded database opened as the server opens it.
struct UpgradedDb {
    // The flag ends up true only when the open and both reads succeeded; after a failure the
    // remaining steps are skipped. One assertion on opened therefore covers the lists too.
    explicit UpgradedDb(const OldDbFolder& folder) : db(host) {
        opened = db.OpenServerDatabase(kConnectionTypeNative,
                                       CNBString(folder.folder.Root().c_str()), true);
        // The users come with their phones, e-mails and former passwords.
        opened =
            opened && db.ReadAllUsersIntoUserList(&users) && db.ReadAllLogMessagesIntoList(&log);
    }
    ~UpgradedDb() {
        db.Close();
        db.CleanupForConversionUpgradeMove();
    }
    // The list counts from 1, hence the loop bounds. A null result means no such user was read,
    // which is how the first test checks that user 7 is gone.
    CHVUser* User(int32_t id) const {
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            if (users.GetUserAt(i)->GetRecordID() == id) {
                return users.GetUserAt(i);
            }
        }
        return nullptr;
    }
    NBKHTestDbHost host;
    CKeyholmDB db;
    CHVUserList users;
    CKHLogMessageList log;
    bool opened = false;
};

// The reader on the old directory, its tables upgraded into a new database
// built in the target folder; the reader's tables stay open.
void UpgradeInto(CVer10bKeyholmDB& reader, const std::string& oldDir, const std::string& target) {
    // Lives just for this function: its destructor cleans up the new database on return, before a
    // caller goes on to copy files into the target folder.
    NewDb fresh(target);
    ASSERT_TRUE(fresh.opened);
    // The assertions end this helper only, not the calling test. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that they stop as well.
    ASSERT_TRUE(reader.Initialize(oldDir.c_str()));
    ASSERT_TRUE(reader.OpenAllTables());
    ASSERT_TRUE(reader.UpgradeTables(fresh.db));
}

// Matches part of a line, so a test can give the fixed part of a message and leave out a tail that
// varies, such as an error text.
bool Logged(const nb_log_test::LogCapture& log, const std::string& text) {
    const std::vector<std::string> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(Upgrade10bTest, UsersLogRowsAndCopiedTablesArriveInPlace) {
    OldDbFolder old;
    nb_keyholm10b_fixture::WriteKeyholm10bDb(old.dir, SampleDb());
    // Taken before the converter runs, as the reference for both the files moved to "old" and the
    // tables taken over unchanged.
    const std::map<std::string, std::string> before = Snapshot(old.dir);
    NBKHTestDbHost host;
    {
        // The converter is destroyed at the end of this block, before the files are compared and
        // the database is opened again.
        CKeyholmDbConverter converter(host);
        ASSERT_EQ(converter.PerformUpgrade(CNBString(old.dir.c_str())), 0);
    }
    // The 1.0b files stay in "old" with their data unchanged (the fixture's
    // foreign indexes are rebuilt by whoever opens a table for writing).
    for (const auto& [path, bytes] : before) {
        // The file name alone is carried over: EMAIL.NBT from the database folder is looked for as
        // old/EMAIL.NBT.
        const std::string kept = old.dir + "old/" + std::filesystem::path(path).filename().string();
        ASSERT_TRUE(PathExists(kept)) << kept;
        if (!path.ends_with(".NBI")) {
            EXPECT_TRUE(ReadWholeFile(kept) == bytes) << kept;
        }
    }
    // Taken over as files, with the rows of the deleted user too.
    for (const char* name :
         {"PHONENUM.NBT", "EMAIL.NBT", "OLDPASSWORD.NBT", "SERVOPTN.NBT", "PHONEEMAILTYPE.NBT"}) {
        // Equal bytes mean that the rows were not rewritten one by one; the new database reads the
        // old files as they are.
        EXPECT_TRUE(ReadWholeFile(old.dir + name) == before.at(old.dir + name)) << name;
    }

    // Opened after the byte comparisons, so nothing the open might write can affect them.
    UpgradedDb upgraded(old);
    ASSERT_TRUE(upgraded.opened);
    // Three user rows went in; the deleted one must not come back as a user, although its child
    // rows are still in the copied tables.
    ASSERT_EQ(upgraded.users.GetCount(), 2u);
    EXPECT_EQ(upgraded.User(7), nullptr);
    const CHVUser* admin = upgraded.User(1);
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->GetLoginName(), "Administrator");
    EXPECT_EQ(admin->GetPassword(), "adminpw");
    EXPECT_TRUE(admin->IsEnabled());

    const CHVUser* jane = upgraded.User(4);
    ASSERT_NE(jane, nullptr);
    EXPECT_EQ(jane->GetFirstName(), "Jane");
    EXPECT_EQ(jane->GetLastName(), "Doe");
    EXPECT_EQ(jane->GetLoginName(), "jdoe");
    EXPECT_EQ(jane->GetPassword(), "s3cret");
    EXPECT_EQ(jane->GetNotes(), "first line\r\nsecond line");
    EXPECT_EQ(jane->GetCompany(), "Example Ltd");
    EXPECT_EQ(jane->GetAddress(), "1 Main Street");
    EXPECT_TRUE(jane->IsCustomer());
    EXPECT_EQ(jane->GetCommandsDenied(), "2001,2002");
    EXPECT_FALSE(jane->IsEnabled());
    EXPECT_TRUE(jane->MustChangePassword());
    EXPECT_EQ(Storage(jane->GetLastLogout()), "2019030410:11:12");
    EXPECT_EQ(Storage(jane->GetPasswordChanged()), "2018123123:59:58");
    // IsLDAP is not carried over; what 1.0b lacks keeps a new user's values.
    EXPECT_EQ(jane->GetLdapServerId(), -1);
    EXPECT_FALSE(jane->IsDeleted());
    EXPECT_TRUE(jane->CanChangePassword());
    EXPECT_EQ(jane->GetOldUserNames().GetCount(), 0u);
    // The copied child rows still point at her by record id.
    ASSERT_EQ(jane->GetPhones().GetCount(), 1u);
    EXPECT_EQ(jane->GetPhones().GetEntry(1)->GetText(), "555-0100");
    ASSERT_EQ(jane->GetEmails().GetCount(), 1u);
    EXPECT_EQ(jane->GetEmails().GetEntry(1)->GetText(), "jane@example.com");
    // The former password of user 7 is in the same table, so a count of 1 also shows that it was
    // not attached to her.
    ASSERT_EQ(jane->GetOldPasswords().GetCount(), 1u);
    EXPECT_EQ(Storage(jane->GetOldPasswords().GetEntry(1)->GetLastUsed()), "2017010112:00:00");

    // Live log rows keep their values under new ids.
    ASSERT_EQ(upgraded.log.GetCount(), 2u);
    std::vector<std::string> rows;
    for (ArrayIndexT i = 1; i <= upgraded.log.GetCount(); ++i) {
        const CKHLogMessage* m = upgraded.log.GetMessageAt(i);
        // The live rows had the ids 100 and 102; a smaller number proves that new ids were given.
        EXPECT_LT(m->GetRecordID(), 100);
        // Each row becomes one string of date, level, text, error number and user name, so whole
        // rows are compared at once and a mismatch prints readably.
        rows.push_back(Storage(m->GetLogDate()) + "|" + std::to_string(m->GetLevel()) + "|" +
                       m->GetText().GetText() + "|" + std::to_string(m->GetErrorNumber()) + "|" +
                       m->GetUserName().GetText());
    }
    // The order in the list is not part of the expectation. Sorting puts the row of 08:00 before
    // that of 10:30, because each string begins with its date.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"2020010208:00:00|2|disk full|28|jdoe",
                                              "2020010210:30:00|3|low memory|0|"}));
}

// Only "1.0b" is upgraded; a database another context holds is left alone.
TEST(Upgrade10bTest, WhatIsNotUpgradedStaysAsItWas) {
    struct Case {
        const char* name;
        int32_t code;
    };
    // Each refusal has a code of its own, so a case cannot pass by being turned down for another
    // case's reason.
    for (const Case& c : {Case{"current", 8}, Case{"unknown version", 11}, Case{"held", 6}}) {
        SCOPED_TRACE(c.name);
        OldDbFolder old;
        const std::string name(c.name);
        if (name == "current") {
            CKHServerDbBuilder builder(false);
            ASSERT_TRUE(builder.BuildCodeBaseServerDbInDirectory(old.dir.c_str()));
        } else {
            Keyholm10bDb db = SampleDb();
            // The held database gets the version that would be upgraded, which leaves the other
            // context as the sole reason for refusing it.
            db.version = name == "held" ? "1.0b" : "0.9z";
            nb_keyholm10b_fixture::WriteKeyholm10bDb(old.dir, db);
        }
        CCbDbConnection holder;
        holder.SetLogNamePrefix(CKeyholmDB::kLogNamePrefix);
        // The holder is initialized for the "held" case alone; for the other names the first half
        // of the condition is already true and the call is skipped.
        ASSERT_TRUE(name != "held" || holder.Initialize(old.dir.c_str(), false));
        // Taken after the holder has opened the folder, so whatever that open changes counts as
        // the starting state.
        const std::map<std::string, std::string> before = Snapshot(old.dir);
        NBKHTestDbHost host;
        {
            CKeyholmDbConverter converter(host);
            EXPECT_EQ(converter.PerformUpgrade(CNBString(old.dir.c_str())), c.code);
        }
        holder.Uninitialize();
        const std::map<std::string, std::string> after = Snapshot(old.dir);
        for (const auto& [path, bytes] : before) {
            // Just the table and memo files have to match byte for byte; index files are left out
            // of the comparison.
            if (path.ends_with(".NBT") || path.ends_with(".FPT")) {
                EXPECT_TRUE(after.count(path) != 0 && after.at(path) == bytes) << path;
            }
        }
        // A refused upgrade must not leave its working folders behind. The loop above would miss
        // them, as it walks the earlier snapshot alone.
        EXPECT_FALSE(PathExists(old.dir + "old"));
        EXPECT_FALSE(PathExists(old.dir + "temp"));
    }
}

// A sealed field that does not open is never taken as data.
TEST(Upgrade10bTest, UnreadableSecretsLeaveTheFieldEmptyAndTheUserDisabled) {
    using nb_keyholm10b_fixture::SealUnderOtherKey;
    struct Case {
        const char* name;
        User10b user;
        const char* login;
        bool enabled;
        const char* logged;
    };
    User10b ann(3, "Ann", "Lee", "alee", "");
    // The sealed value is set directly, while the login name stays readable. Ann thus loses her
    // password but keeps the name that appears in the log line.
    ann.storedPassword = SealUnderOtherKey("pw", 7);
    User10b bo(5, "Bo", "Kim", "", "pw");
    // The reverse of Ann: the login name cannot be read, but the password "pw" can and has to
    // arrive.
    bo.storedLogin = SealUnderOtherKey("bkim", 6);
    User10b admin(1, "System", "Administrator", "Administrator", "");
    admin.storedPassword = SealUnderOtherKey("adminpw", 7);
    // Of the three, the built-in Administrator alone is expected to stay enabled; Ann and Bo come
    // out disabled.
    const std::vector<Case> cases = {
        {"a password under another key", ann, "alee", false,
         "The password of user record 3 (Ann Lee, login name alee) could not be read"},
        {"a login name under another key", bo, "", false,
         "The login name of user record 5 (Bo Kim) could not be read"},
        {"the built-in Administrator's password", admin, "Administrator", true,
         "The password of user record 1 (System Administrator, login name Administrator) "
         "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldDbFolder old;
        Keyholm10bDb db;
        db.users.push_back(UserRow(c.user));
        nb_keyholm10b_fixture::WriteKeyholm10bDb(old.dir, db);
        nb_log_test::LogCapture log;
        NBKHTestDbHost host;
        {
            CKeyholmDbConverter converter(host);
            ASSERT_EQ(converter.PerformUpgrade(CNBString(old.dir.c_str())), 0);
        }
        EXPECT_TRUE(Logged(log, "2 " + std::string(c.logged)))
            << testing::PrintToString(log.Lines());
        UpgradedDb upgraded(old);
        ASSERT_TRUE(upgraded.opened);
        const CHVUser* user = upgraded.User(c.user.id);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetLoginName(), c.login);
        // True for Bo alone, whose password was sealed normally. The other two must come back with
        // an empty password, not with undecoded bytes.
        if (c.user.storedPassword.empty()) {
            EXPECT_EQ(user->GetPassword(), "pw");
        } else {
            EXPECT_EQ(user->GetPassword(), "");
        }
        // Holds for all three cases, including Bo, whose password itself was readable.
        EXPECT_TRUE(user->MustChangePassword());
        EXPECT_EQ(user->IsEnabled(), c.enabled);
    }
}

TEST(Upgrade10bTest, TheOldDirectoryIsOnlyRead) {
    OldDbFolder old;
    nb_keyholm10b_fixture::WriteKeyholm10bDb(old.dir, SampleDb());
    const std::map<std::string, std::string> before = Snapshot(old.dir);
    NBTempFolder target;
    {
        CVer10bKeyholmDB reader;
        ASSERT_NO_FATAL_FAILURE(UpgradeInto(reader, old.dir, target.Root() + "/"));
        // The upgrade has listed the files to take over, but none is copied yet, since
        // FinishUpgradeTablesViaFileMoves is not called here.
        EXPECT_EQ(reader.GetFileMoveList().size(), 10u);
        // Tables are closed first, then the reader is uninitialized, and both happen before the
        // folder is read again.
        reader.CloseDatabaseTables();
        reader.UninitializeDatabaseTables();
    }
    // Stricter than the first test: index files are compared too, and no file may have been added.
    EXPECT_EQ(Snapshot(old.dir), before);
}

TEST(Upgrade10bTest, InitializeRefusals) {
    OldDbFolder old;
    nb_keyholm10b_fixture::WriteKeyholm10bDb(old.dir, SampleDb());
    OldDbFolder current;
    Keyholm10bDb newer;
    newer.version = "2.0a";
    nb_keyholm10b_fixture::WriteKeyholm10bDb(current.dir, newer);

    nb_log_test::LogCapture log;
    CVer10bKeyholmDB reader;
    // This refusal leaves the reader usable, as the same object goes through the next attempts.
    EXPECT_FALSE(reader.Initialize(nullptr));
    EXPECT_TRUE(Logged(log,
                       "2 Unable to initialize CVerIndependentKeyholmDB object because "
                       "directory parameter is NULL."));
    EXPECT_FALSE(reader.Initialize(current.dir.c_str()));
    EXPECT_TRUE(Logged(log,
                       "Tables have a version of 2.0a but the server was expecting a "
                       "version of 1.0b."));
    // Resets the reader after the version mismatch, ahead of the Initialize that has to succeed.
    reader.UninitializeDatabaseTables();

    ASSERT_TRUE(reader.Initialize(old.dir.c_str()));
    EXPECT_FALSE(reader.Initialize(current.dir.c_str()));
    EXPECT_TRUE(Logged(log,
                       "2 Unable to initialize CVerIndependentKeyholmDB object because it "
                       "was already initialized."));
    // The refusal changed nothing: the first directory is still the one read.
    EXPECT_TRUE(reader.IsInitialized());
    EXPECT_EQ(std::string(reader.GetDirectory().GetText()), old.dir);
    EXPECT_TRUE(reader.OpenAllTables());
}

TEST(Upgrade10bTest, MissingTableAndFailedCopyAreReported) {
    OldDbFolder old;
    Keyholm10bDb db = SampleDb();
    // Initialize still succeeds without this table; the gap shows when the tables are opened.
    db.missingTables.insert("EMAIL");
    nb_keyholm10b_fixture::WriteKeyholm10bDb(old.dir, db);
    nb_log_test::LogCapture log;
    CVer10bKeyholmDB reader;
    ASSERT_TRUE(reader.Initialize(old.dir.c_str()));
    EXPECT_FALSE(reader.OpenAllTables());
    EXPECT_TRUE(Logged(log, "2 Unable to open the EMAIL table due to the following error: "));

    OldDbFolder whole;
    nb_keyholm10b_fixture::WriteKeyholm10bDb(whole.dir, SampleDb());
    NBTempFolder target;
    CVer10bKeyholmDB second;
    ASSERT_NO_FATAL_FAILURE(UpgradeInto(second, whole.dir, target.Root() + "/"));
    // The reader lets go of the old files before one of them is deleted below.
    second.CloseDatabaseTables();
    second.UninitializeDatabaseTables();
    // The first copy fails: nothing after it is copied either.
    std::filesystem::remove(whole.dir + "SERVOPTN.NBT");
    // This is the table as the new build made it. Finding it unchanged afterwards shows that the
    // copying stopped at the failed file and did not go on to EMAIL.NBT.
    const std::string before = ReadWholeFile(target.Root() + "/EMAIL.NBT");
    EXPECT_FALSE(second.FinishUpgradeTablesViaFileMoves(CNBString(target.Root().c_str())));
    EXPECT_TRUE(Logged(log, "2 Unable to copy the following file during an upgrade: SERVOPTN.NBT"));
    EXPECT_EQ(ReadWholeFile(target.Root() + "/EMAIL.NBT"), before);
}

}  // namespace ver_independent_keyholm_db_test
