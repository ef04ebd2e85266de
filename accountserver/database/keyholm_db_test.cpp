// The account database object on a real native directory: building,
// opening and claiming it, its records and its message log.

#include "accountserver/database/keyholm_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/log_test_support.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace keyholm_db_test {

// Ends in a slash so that a test can append a file name directly.
std::string DbDir(const NBTempFolder& folder) {
    return folder.Root() + "/KeyholmServDb/";
}

// A database opened on a folder, closed and released when the test ends.
struct OpenDb {
    // A shared host lets two opens present the same server; without one, the object's own default
    // host serves. Members are built in declaration order, so own and host must stay declared
    // above db, which is bound to *host.
    explicit OpenDb(const NBTempFolder& folder, NBKHTestDbHost* shared = nullptr)
        : host(shared != nullptr ? shared : &own), db(*host) {
        // The result is only stored, because GoogleTest's fatal ASSERT macros cannot be used in a
        // constructor; the tests check opened themselves.
        opened =
            db.OpenServerDatabase(kConnectionTypeNative, CNBString(folder.Root().c_str()), true);
    }
    // Runs at the end of the enclosing block and also when a failed ASSERT returns early, so a
    // nested block is enough to close the database before a test opens it again. The host is still
    // alive at this point.
    ~OpenDb() {
        db.Close();
        db.CleanupForConversionUpgradeMove();
    }
    NBKHTestDbHost own;
    NBKHTestDbHost* host;
    CKeyholmDB db;
    bool opened = false;
};

// Returns the pointer the list hands out, not a copy, so callers keep the list in scope while they
// use it. The result is nullptr when no login matches, which the rollback test expects.
CHVUser* FindByLogin(CHVUserList& users, const char* login) {
    // Positions run from 1 to GetCount() inclusive, so an empty list goes straight to nullptr.
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        if (users.GetUserAt(i)->GetLoginName() == login) {
            return users.GetUserAt(i);
        }
    }
    return nullptr;
}

TEST(CKeyholmDBTest, AnEmptyRootGetsANewDatabaseThatReopens) {
    NBTempFolder folder;
    NBKHTestDbHost host;
    // Set before the open, because the administrator made with a new database gets its password
    // from the host, as the comparison with "first" below shows.
    host.m_strPassword.Assign("first");
    {
        OpenDb open(folder, &host);
        ASSERT_TRUE(open.opened) << open.db.GetStatusFlags(-1);
        for (const char* file :
             {"KHUSER.NBT", "KHUSER.NBI", "KHUSER.FPT", "PHONEEMAILTYPE.NBT", "PHONENUM.NBT",
              "EMAIL.NBT", "OLDPASSWORD.NBT", "OLDUSERNAME.NBT", "MSGLOG.NBT", "KHLDAPSERVER.NBT",
              "SERVOPTN.NBT", "SERVERID.NBT", "OWNERLCK.NBT"}) {
            EXPECT_TRUE(PathExists(DbDir(folder) + file)) << file;
        }
        EXPECT_TRUE(std::filesystem::is_directory(DbDir(folder) + "Log"));
        CHVUserList users;
        ASSERT_TRUE(open.db.ReadAllUsersIntoUserList(&users));
        ASSERT_EQ(users.GetCount(), 1u);
        CHVUser* admin = users.GetUserAt(1);
        EXPECT_EQ(admin->GetLoginName(), "Administrator");
        EXPECT_EQ(admin->GetFirstName(), "System");
        EXPECT_EQ(admin->GetLastName(), "Administrator");
        EXPECT_EQ(admin->GetPassword(), "first");
        EXPECT_TRUE(admin->GetCommandsDenied().IsEmpty());
        CKHDbOptions options;
        ASSERT_TRUE(open.db.ReadKHDbOptions(options));
        EXPECT_EQ(options.GetPort(), 9999);
        EXPECT_EQ(options.GetPasswordOptions().m_nExpiryDays, 0);
    }
    // The capture starts after the first open has closed, so the lines searched belong to the
    // reopening alone.
    nb_log_test::LogCapture log;
    OpenDb again(folder, &host);
    ASSERT_TRUE(again.opened);
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("Unable to pack"), std::string::npos) << line;
    }
    CHVUserList users;
    ASSERT_TRUE(again.db.ReadAllUsersIntoUserList(&users));
    // Still one user: the second open took the existing database and added no second
    // administrator.
    EXPECT_EQ(users.GetCount(), 1u);
}

TEST(CKeyholmDBTest, StatusWordsTellWhyAnOpenFailed) {
    {
        // Another server's database: claimed by one, refused to the other.
        NBTempFolder folder;
        // This one is still open, under the default host's identity, when the second tries with
        // another server id.
        OpenDb first(folder);
        ASSERT_TRUE(first.opened);
        NBKHTestDbHost otherHost("{99999999-2222-4333-8444-555555555555}");
        OpenDb second(folder, &otherHost);
        EXPECT_FALSE(second.opened);
        // Masked, because other bits may be set along with kStatusFailed; the two cases below
        // compare the whole word.
        EXPECT_EQ(second.db.GetStatusFlags(-1) & CKeyholmDB::kStatusFailed,
                  CKeyholmDB::kStatusFailed);
    }
    {
        // Another product's version.
        NBTempFolder folder;
        // The base builder puts its database in the directory the open will use, so the open finds
        // one there and must turn it down rather than build its own.
        CNBServerDbBuilder other(false);
        ASSERT_TRUE(other.BuildCodeBaseServerDbInDirectory(DbDir(folder).c_str()));
        OpenDb open(folder);
        EXPECT_FALSE(open.opened);
        EXPECT_EQ(open.db.GetStatusFlags(-1), 10);
    }
    {
        // Conversion mode never builds a database.
        NBTempFolder folder;
        NBKHTestDbHost host;
        CKeyholmDB db(host);
        // The mode has to be set before Initialize. That is called directly here, so the location
        // is filled in by hand.
        db.SetConversionMode(true);
        CServerDbLocation location;
        location.m_nType = kConnectionTypeNative;
        location.m_strDirectory.Assign(DbDir(folder).c_str());
        EXPECT_FALSE(db.Initialize(location, true, true));
        EXPECT_EQ(db.GetStatusFlags(-1), 6);
        EXPECT_FALSE(PathExists(DbDir(folder) + "OWNERLCK.NBT"));
    }
}

TEST(CKeyholmDBTest, ALongDirectoryIsRefusedPast240Characters) {
    NBTempFolder folder;
    // The two lengths sit on either side of the limit: 240 must open and 241 must not.
    for (size_t length : {240u, 241u}) {
        nb_log_test::LogCapture log;
        std::string directory = folder.Root() + "/";
        // Pads with one directory name between the root and the closing slash. With a root of 20
        // characters, directory holds 21, so 240 - 21 - 1 = 218 letters plus the slash give 240.
        // The root must leave room for that slash, since the subtraction is unsigned.
        directory += std::string(length - directory.size() - 1, 'd') + "/";
        ASSERT_EQ(directory.size(), length);
        NBKHTestDbHost host;
        CKeyholmDB db(host);
        CServerDbLocation location;
        location.m_nType = kConnectionTypeNative;
        location.m_strDirectory.Assign(directory.c_str());
        const bool opened = db.Initialize(location, true, true);
        bool tooLong = false;
        // Looking for the message ties the refusal to the length, so an open that fails for
        // another reason does not pass as the expected result.
        for (const std::string& line : log.Lines()) {
            tooLong = tooLong || line.find("because the specified directory is too long.") !=
                                     std::string::npos;
        }
        EXPECT_EQ(tooLong, length == 241) << length;
        EXPECT_EQ(opened, length == 240) << length;
        // There is no OpenDb here, so each pass closes and releases its own database before the
        // next length is tried.
        db.Close();
        db.CleanupForConversionUpgradeMove();
    }
}

// Gives the user one entry in each of four child lists, so that a save has rows for each of them.
// The former name is annlee for every user built here; only the login varies.
std::unique_ptr<CHVUser> NewUser(const char* login) {
    auto owned = std::make_unique<CHVUser>();
    CHVUser& user = *owned;
    user.SetFirstName("Ann");
    user.SetLastName("Lee");
    user.SetLoginName(login);
    user.SetPassword("secret");
    auto* phone = new CPhoneNumber;
    phone->SetType(5);
    phone->SetText("555-0100");
    user.AddPhone(phone);
    auto* email = new CEmail;
    email->SetText("ann@example.org");
    user.AddEmail(email);
    auto* former = new COldPassword;
    former->SetPassword("older");
    former->SetLastUsed(CHVDateTime(CHVBaseDateTime::kKindNow));
    user.GetOldPasswords().AddItem(former);
    user.AddOldUsername("annlee");
    return owned;
}

TEST(CKeyholmDBTest, AUserAndItsChildRowsSaveAsOneUnitAndReadBack) {
    NBTempFolder folder;
    OpenDb open(folder);
    ASSERT_TRUE(open.opened);
    std::unique_ptr<CHVUser> userOwned = NewUser("alee");
    CHVUser& user = *userOwned;
    // With true the save is called on its own; the rollback test passes false inside a transaction
    // it has started. A positive result is the record id, and -1 is a failure.
    const int32_t id = open.db.SaveUserRecord(&user, true);
    ASSERT_GT(id, 0);
    // The save writes the new id into the child records of the caller's object, which is checked
    // before anything is read back.
    EXPECT_EQ(user.GetPhones().GetEntry(1)->GetUserId(), id);
    EXPECT_EQ(user.GetEmails().GetEntry(1)->GetUserId(), id);
    EXPECT_EQ(user.GetOldPasswords().GetEntry(1)->GetUserId(), id);

    CHVUserList users;
    ASSERT_TRUE(open.db.ReadAllUsersIntoUserList(&users));
    CHVUser* read = FindByLogin(users, "alee");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRecordID(), id);
    EXPECT_EQ(read->GetPassword(), "secret");
    ASSERT_EQ(read->GetPhones().GetCount(), 1u);
    EXPECT_EQ(read->GetPhones().GetEntry(1)->GetText(), "555-0100");
    EXPECT_EQ(read->GetPhones().GetEntry(1)->GetType(), 5);
    ASSERT_EQ(read->GetEmails().GetCount(), 1u);
    ASSERT_EQ(read->GetOldPasswords().GetCount(), 1u);
    EXPECT_EQ(read->GetOldPasswords().GetEntry(1)->GetPassword(), "older");
    EXPECT_TRUE(read->HasOldUsername("annlee"));

    // Taking the former name back removes it as a former name.
    CHVUser renamed;
    // The copy brings the record id along, so the save below updates the existing row and returns
    // the same id instead of adding a user.
    renamed.CopyFrom(*read);
    renamed.GetOldUserNames().DeleteAll();
    // Differs from the former name annlee in letter case alone, and the former row must still be
    // gone when it is looked up in lower case.
    renamed.SetLoginName("ANNLEE");
    ASSERT_EQ(open.db.SaveUserRecord(&renamed, true), id);
    int32_t formerRow = -1;
    EXPECT_FALSE(open.db.GetOldUsernameTblMgr().FindOldUsername("annlee", formerRow));
}

TEST(CKeyholmDBTest, AFailedChildRowRollsTheWholeSaveBack) {
    NBTempFolder folder;
    OpenDb open(folder);
    ASSERT_TRUE(open.opened);
    std::unique_ptr<CHVUser> userOwned = NewUser("blee");
    CHVUser& user = *userOwned;
    // A former password too long for its sealed column fails the third list.
    user.GetOldPasswords().GetEntry(1)->SetPassword(std::string(34, 'x').c_str());
    // Rows written before the third list must go too, so -1 is only half of the check; the user
    // count below is the other half.
    EXPECT_EQ(open.db.SaveUserRecord(&user, true), -1);
    // Here the login itself is one character too long, so the user's own row fails rather than a
    // child row.
    std::unique_ptr<CHVUser> tooLongOwned = NewUser(std::string(34, 'l').c_str());
    CHVUser& tooLong = *tooLongOwned;
    EXPECT_EQ(open.db.SaveUserRecord(&tooLong, true), -1);

    CHVUserList users;
    ASSERT_TRUE(open.db.ReadAllUsersIntoUserList(&users));
    EXPECT_EQ(users.GetCount(), 1u);  // the administrator only
    // 33 characters still fit, one less than the refused login. The save also shows that the two
    // failures left the database usable.
    std::unique_ptr<CHVUser> fitsOwned = NewUser(std::string(33, 'l').c_str());
    CHVUser& fits = *fitsOwned;
    EXPECT_GT(open.db.SaveUserRecord(&fits, true), 0);
}

TEST(CKeyholmDBTest, DeletingMarksTheRowAndAFutureChangeIsCorrected) {
    NBTempFolder folder;
    OpenDb open(folder);
    ASSERT_TRUE(open.opened);
    std::unique_ptr<CHVUser> userOwned = NewUser("clee");
    CHVUser& user = *userOwned;
    CHVDateTime future(CHVBaseDateTime::kKindNow);
    future.AddDays(30);
    user.SetModifiedDate(future);
    const int32_t id = open.db.SaveUserRecord(&user, true);
    ASSERT_GT(id, 0);

    CHVUserList users;
    ASSERT_TRUE(open.db.ReadAllUsersIntoUserList(&users));
    CHVUser* read = FindByLogin(users, "clee");
    ASSERT_NE(read, nullptr);
    // Taken after the save and the read, so a date corrected to the moment of saving cannot be
    // later than this, while an uncorrected one would be 30 days ahead.
    CHVDateTime now(CHVBaseDateTime::kKindNow);
    EXPECT_FALSE(now.IsEarlier(read->GetModifiedDate()));

    const CHVDateTime when(CHVBaseDateTime::kKindNow);
    EXPECT_TRUE(open.db.DeleteUserRecord(id, when));
    // Deleting a row that is already marked succeeds again; an id of -1 is refused.
    EXPECT_TRUE(open.db.DeleteUserRecord(id, when));
    EXPECT_FALSE(open.db.DeleteUserRecord(-1, when));
    CHVUserList after;
    ASSERT_TRUE(open.db.ReadAllUsersIntoUserList(&after));
    CHVUser* deleted = FindByLogin(after, "clee");
    ASSERT_NE(deleted, nullptr);  // the row stays, marked
    EXPECT_TRUE(deleted->IsDeleted());
    // The child rows stay with the marked user, so its phone is still read back.
    EXPECT_EQ(deleted->GetPhones().GetCount(), 1u);
}

TEST(CKeyholmDBTest, LDAPServersAndOptionsSaveAndReadBack) {
    NBTempFolder folder;
    OpenDb open(folder);
    ASSERT_TRUE(open.opened);
    CHVLDAPServerList servers;
    for (const char* name : {"A", "B", "C", "D"}) {
        auto* server = new CHVLDAPServer;
        server->SetName(name);
        server->SetSecure(name[0] == 'B');
        servers.AddItem(server);
    }
    ASSERT_TRUE(open.db.SaveLDAPServerRecord(&servers, true));
    // Two neighbours are marked, B at 2 and C at 3. If removing B moves C down to 2, a walk that
    // steps on to 3 after the removal would miss C.
    servers.GetServerAt(2)->SetDeleted();
    servers.GetServerAt(3)->SetDeleted();
    ASSERT_TRUE(open.db.SaveLDAPServerRecord(&servers, true));
    // The save drops the marked entries from the caller's list as well, so 4 become 2.
    EXPECT_EQ(servers.GetCount(), 2u);
    CHVLDAPServerList read;
    ASSERT_TRUE(open.db.ReadAllLDAPServers(&read));
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetServerAt(1)->GetName(), "A");
    EXPECT_EQ(read.GetServerAt(2)->GetName(), "D");
    EXPECT_FALSE(open.db.ReadAllLDAPServers(&read));  // a filled list is refused

    CKHDbOptions options;
    options.SetCommPassword("shared");
    options.GetPasswordOptions().m_nMinLength = 8;
    ASSERT_TRUE(open.db.SaveNBDbOptions(options, true));
    // A fresh object, so the values compared come from the database and not from what was set
    // above.
    CKHDbOptions back;
    ASSERT_TRUE(open.db.ReadKHDbOptions(back));
    EXPECT_EQ(back.GetCommPassword(), "shared");
    EXPECT_EQ(back.GetPasswordOptions().m_nMinLength, 8);
}

TEST(CKeyholmDBTest, LogEntriesSurviveARolledBackTransaction) {
    NBTempFolder folder;
    OpenDb open(folder);
    ASSERT_TRUE(open.opened);
    {
        CDBConnectionSmartPtr scope;
        ASSERT_TRUE(open.db.GetDBConnection(scope));
        // The transaction belongs to this scope, so the save below is passed false and its row
        // goes when the scope rolls back.
        ASSERT_TRUE(scope.StartTransaction());
        std::unique_ptr<CHVUser> userOwned = NewUser("dlee");
        CHVUser& user = *userOwned;
        ASSERT_GT(open.db.SaveUserRecord(&user, false), 0);
        // Written between the start and the rollback, yet expected to survive, so the log write
        // must stay independent of the transaction around it.
        ASSERT_TRUE(open.db.GetKHMessageLogTblMgr().AddLogMessage(
            nullptr, 2, "why it failed", 0, "Administrator", nullptr, nullptr));
        ASSERT_TRUE(scope.RollbackTransaction());
    }
    CHVUserList users;
    ASSERT_TRUE(open.db.ReadAllUsersIntoUserList(&users));
    EXPECT_EQ(FindByLogin(users, "dlee"), nullptr);
    CKHLogMessageList log;
    ASSERT_TRUE(open.db.ReadAllLogMessagesIntoList(&log));
    ASSERT_EQ(log.GetCount(), 1u);
    EXPECT_EQ(log.GetMessageAt(1)->GetText(), "why it failed");

    CHVDateTime unset;
    EXPECT_FALSE(open.db.DeleteLogMessagesUpTo(unset));
    // The bound is inclusive: the entry's own date is enough to delete it.
    EXPECT_TRUE(open.db.DeleteLogMessagesUpTo(log.GetMessageAt(1)->GetLogDate()));
    // The list still holds the entry from the earlier read and comes back empty, so this read
    // replaces the contents, whereas ReadAllLDAPServers refuses a filled list.
    ASSERT_TRUE(open.db.ReadAllLogMessagesIntoList(&log));
    EXPECT_EQ(log.GetCount(), 0u);

    CKHLogMessage copied;
    copied.SetText("copied");
    EXPECT_FALSE(open.db.WriteLogMessageForConversion(copied));
    // Changed after the open and effective on the next call, so the host's flag counts at the time
    // of writing.
    open.host->m_bConverting = true;
    EXPECT_TRUE(open.db.WriteLogMessageForConversion(copied));
}

TEST(CKeyholmDBTest, ListsAreReservedForTheLiveRowsPlusTenPercent) {
    NBTempFolder folder;
    OpenDb open(folder);
    ASSERT_TRUE(open.opened);
    CKHMessageLogTblMgr& log = open.db.GetKHMessageLogTblMgr();
    struct Case {
        int32_t rows;
        uint32_t reserved;
    };
    int32_t written = 0;
    // 40 rows plus 10 percent is 44, which the minimum of 50 overrides; 1000 plus 10 percent is
    // 1100. The variable written carries over, so the second case adds 960 rows to the first 40.
    for (Case c : {Case{40, 50}, Case{1000, 1100}}) {
        for (; written < c.rows; ++written) {
            ASSERT_TRUE(log.AddLogMessage(nullptr, 4, "entry", 0, "", nullptr, nullptr));
        }
        CKHLogMessageList list;
        open.db.ReserveListForTable(log, list, 50, 10);
        EXPECT_EQ(list.GetStorageSize() / sizeof(ListValue), c.reserved) << c.rows;
    }
}

// A damaged data file starts the repair from the log and a second open. The
// damage here is older than the log, so the second open still fails and
// says so.
TEST(CKeyholmDBTest, ADamagedTableStartsTheRepairAndASecondOpen) {
    NBTempFolder folder;
    {
        // Builds and closes a good database first, since the file must exist before it can be
        // damaged.
        OpenDb open(folder);
        ASSERT_TRUE(open.opened);
    }
    {
        // Opening with in as well as out keeps the rest of the file, where out alone would
        // truncate it. The 12 bytes go over its start.
        std::fstream file(DbDir(folder) + "KHLDAPSERVER.NBT",
                          std::ios::in | std::ios::out | std::ios::binary);
        file.write("\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", 12);
    }
    nb_log_test::LogCapture log;
    OpenDb open(folder);
    EXPECT_FALSE(open.opened);
    int32_t opens = 0;
    bool repaired = false;
    bool retried = false;
    for (const std::string& line : log.Lines()) {
        // Adds at most one per line, so a total of 2 means the table failed in the first open and
        // again in the one after the repair.
        opens += line.find("Unable to open the KHLDAPSERVER table") != std::string::npos ? 1 : 0;
        repaired =
            repaired || line.find("Database file was successfully recovered.") != std::string::npos;
        retried = retried || line.find(
                                 "Fixing the database returned successfully, but the "
                                 "server database still could not be opened.") != std::string::npos;
    }
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(repaired);
    EXPECT_TRUE(retried);
}

TEST(CKeyholmDBTest, ASecondConversionAttemptIsRefused) {
    NBKHTestDbHost host;
    CKeyholmDB db(host);
    CNBString message;
    // The first call claims the conversion and nothing here gives it back, so the second is
    // refused and fills in the message. No database needs to be open for this.
    EXPECT_TRUE(db.SetFlagAttemptToStartServerDbConversion(message));
    EXPECT_FALSE(db.SetFlagAttemptToStartServerDbConversion(message));
    EXPECT_EQ(message,
              "The conversion process could not be started because another admin user is "
              "attempting to start the conversion process.");
    CNBString folder;
    // With false the database folder name is appended, after the slash that the path lacked; with
    // true the directory is kept as it is. The second call replaces what the first left in folder.
    CKeyholmDB::BuildDefaultDbDirectory("/opt/kh", folder, false);
    EXPECT_EQ(folder, "/opt/kh/KeyholmServDb/");
    CKeyholmDB::BuildDefaultDbDirectory("/opt/kh/", folder, true);
    EXPECT_EQ(folder, "/opt/kh/");
}

}  // namespace keyholm_db_test
