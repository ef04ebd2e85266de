/*
 * Runs the server database's record operations (users and options, message log, mail queue,
 * project definitions, RDBMS connections) against real storage, once on the native back end and
 * once on PostgreSQL. The base fixture builds a location, opens m_db on it and closes it again;
 * the derived fixtures add helpers that fill one table and read it back as plain vectors or
 * counts, so a test can compare the whole table in one line. Tests change data through m_db or its
 * table managers and then read again, because what counts is the stored row, not the object in
 * memory. Expected failures are checked by their return value and often by the exact log lines.
 * List objects count from 1, and a record id of -1 stands for "not saved".
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_user.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/database/pool_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_server_db_records_test {

using nb_nimbra_test::NBBackEnd;
using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBPgServerDb;
using nb_server_db_test::NBServerDbLocation;
using nb_server_db_test::NBTestServerDB;

// A server database as the server finds it at start-up, on either back end:
// built natively, or a relational schema with its identity rows, to which
// the default "Administrator" is added.
class ServerDbRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    // A fatal failure in here makes googletest skip the test body but still run TearDown, so
    // CloseAllDatabases is also called on a database whose Initialize failed or was never reached.
    void SetUp() override {
        if (GetParam() == NBBackEnd::kNative) {
            m_location = std::make_unique<NBNativeServerDb>();
        } else {
            // Held under its own type until it is checked, so that a failure can print Error();
            // only then is it moved into the base class pointer.
            auto pg = std::make_unique<NBPgServerDb>();
            ASSERT_TRUE(pg->Ok()) << pg->Error();
            m_location = std::move(pg);
        }
        ASSERT_TRUE(m_location->Ok());
        ASSERT_TRUE(m_db.Initialize(m_location->ConnectionType()));
        // After this both back ends hold exactly one user, Administrator, with an empty password.
        // Tests rely on that: they expect a user count of 1 and name lists that begin with
        // Administrator.
        if (GetParam() == NBBackEnd::kPostgres) {
            ASSERT_NE(AddUser("Administrator", ""), -1);
        }
    }
    void TearDown() override { m_db.CloseAllDatabases(); }
    bool IsNative() const { return GetParam() == NBBackEnd::kNative; }

    // Adds a live user and answers its id.
    int32_t AddUser(const char* name, const char* password) {
        // The id comes straight from the save, which answers -1 on failure; callers compare with
        // -1 before they go on.
        CNBServerUser user;
        user.m_strUserName.Assign(name);
        user.m_strPassword.Assign(password);
        return m_db.SaveServerUserRecord(&user);
    }
    // Names come in the order the read delivers them, and the tests compare that order too. The
    // read is checked with EXPECT because googletest's ASSERT macros can't be used in a function
    // that returns a value; after a failed read the result is simply whatever the list holds.
    std::vector<std::string> UserNames() {
        CNBServerUserList users;
        EXPECT_TRUE(m_db.ReadAllServerUsersIntoList(&users));
        std::vector<std::string> names;
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            names.emplace_back(users.GetUserAt(i)->m_strUserName.GetText());
        }
        return names;
    }

    // Declared before m_db and so destroyed after it: the database object is gone before the
    // location it was opened on goes away.
    std::unique_ptr<NBServerDbLocation> m_location;
    NBTestServerDB m_db;
};

// ---- Local administrator and server users ----------------------------------

TEST_P(ServerDbRecordsTest, LocalAdministratorPasswordIsVerifiedAgainstItsHash) {
    // A new server database keeps the installation's initial password, empty.
    EXPECT_TRUE(m_db.ValidateSuperUserPassword(""));
    EXPECT_FALSE(m_db.ValidateSuperUserPassword("guess"));
    // A change is asked for while two things hold: the warning is switched on, and the stored
    // password equals the installation's initial one, here empty. The next steps switch off first
    // one condition, then the other.
    EXPECT_TRUE(m_db.GetSuperUserChangePassword());

    // Clears only the warning. The password is still empty, so the false below comes from the flag
    // alone.
    EXPECT_TRUE(m_db.DontWarnAboutSuperUserPassword());
    EXPECT_FALSE(m_db.GetSuperUserChangePassword());

    // Warned again, but with a changed password there is nothing to change.
    ASSERT_TRUE(m_db.m_ServerOptionsTblMgr.SetWarnAboutNoLocalAdminPassword(true));
    EXPECT_TRUE(m_db.GetSuperUserChangePassword());
    CServerDbOptions options;
    ASSERT_TRUE(m_db.ReadServerDbOptions(options));
    options.m_strLocalAdminPassword.Assign("s3cret!");
    ASSERT_TRUE(m_db.SaveServerDbOptions(options, true));
    EXPECT_TRUE(m_db.ValidateSuperUserPassword("s3cret!"));
    // One character short of the stored password: a comparison that accepted a prefix would pass
    // here.
    EXPECT_FALSE(m_db.ValidateSuperUserPassword("s3cret"));
    EXPECT_FALSE(m_db.ValidateSuperUserPassword(""));
    EXPECT_FALSE(m_db.GetSuperUserChangePassword());
    CNBString stored;
    // Looks at the value the options table itself holds. Searching for the password inside it,
    // instead of comparing the two, also catches a stored value that merely wraps the clear text.
    EXPECT_EQ(std::string(m_db.m_ServerOptionsTblMgr.GetLocalAdminPassword(stored)).find("s3cret!"),
              std::string::npos);
}

TEST_P(ServerDbRecordsTest, PasswordChecksLeaveTheServerDatabaseLockFree) {
    // A check takes a fifth of a second: under the lock it would stall the
    // message log and every other server-database call that long.
    std::atomic<bool> done{false};
    // The thread uses done and m_db by reference, so it has to be joined before this body ends.
    // Keep ASSERT macros out of the stretch up to the join: their early return would destroy a
    // joinable std::thread, which terminates the process.
    std::thread checker([&] {
        for (int i = 0; i < 4; ++i) {
            m_db.ValidateSuperUserPassword("guess");
            m_db.GetSuperUserChangePassword();
        }
        done.store(true);
    });
    int32_t tries = 0;
    int32_t refused = 0;
    while (!done.load()) {
        {
            // The inner block ends the lock object before the sleep, so this thread does not sit
            // on the lock between tries and hold up the checker itself. One refused try is enough
            // to fail the test.
            CNBMutexMgr lock(&m_db.GetServerDbLock());
            refused += lock.GetLock(50) ? 0 : 1;
        }
        ++tries;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    checker.join();
    // Guards against an empty success: had the checker finished before the first try, refused
    // would be 0 without the lock ever having been asked for.
    EXPECT_GT(tries, 0);
    EXPECT_EQ(refused, 0);
}

TEST_P(ServerDbRecordsTest, InitialPasswordSettingDecidesWhetherToAskForAChange) {
    NBTempFolder hive;
    // Points the machine registry at a temporary folder before the settings are loaded, so the
    // value written below stays out of the real installation's settings. The folder is declared
    // first and therefore outlives the variable's scope.
    NBScopedEnv machine("NIMBRA_REGISTRY_MACHINE", hive.Root());
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    ASSERT_TRUE(settings.SetValue("InitialLocalAdminPassword", "first-pass", 0));
    // The stored password is still the empty one the builder wrote.
    EXPECT_FALSE(m_db.GetSuperUserChangePassword());
    CServerDbOptions options;
    ASSERT_TRUE(m_db.ReadServerDbOptions(options));
    options.m_strLocalAdminPassword.Assign("first-pass");
    ASSERT_TRUE(m_db.SaveServerDbOptions(options, true));
    // Stored and initial password are equal again, both "first-pass", so a change is asked for
    // although the password is not empty. The comparison is with the setting, not with the empty
    // string.
    EXPECT_TRUE(m_db.GetSuperUserChangePassword());
}

TEST_P(ServerDbRecordsTest, UserLoginIsCheckedByNameWithoutCase) {
    ASSERT_NE(AddUser("Kim.Lee", "x"), -1);
    // The answers are codes: 0 for a known name, 3 for an unknown or null one, 128 when there are
    // no users at all, 255 when the database was never opened. Only the name is passed, so no
    // password is checked here.
    EXPECT_EQ(m_db.ValidateUserLogin("kim.lee"), 0);
    EXPECT_EQ(m_db.ValidateUserLogin("ADMINISTRATOR"), 0);
    // The beginning of an existing name is not enough; the whole name has to match.
    EXPECT_EQ(m_db.ValidateUserLogin("kim"), 3);
    EXPECT_EQ(m_db.ValidateUserLogin(nullptr), 3);
    ASSERT_TRUE(m_db.DeleteAllServerUserRecords());
    EXPECT_EQ(m_db.ValidateUserLogin("kim.lee"), 128);

    // Constructed but never initialized, which is how the tests get a closed database without
    // touching the fixture's own.
    NBTestServerDB closed;
    EXPECT_EQ(closed.ValidateUserLogin("kim.lee"), 255);
    EXPECT_EQ(closed.GetAdminUserWithNoPassword(), -1);
}

TEST_P(ServerDbRecordsTest, AdministratorWithoutPasswordIsFoundWhileWarned) {
    CNBServerUserList users;
    ASSERT_TRUE(m_db.ReadAllServerUsersIntoList(&users));
    ASSERT_EQ(users.GetCount(), 1u);
    const int32_t adminId = users.GetUserAt(1)->GetRecordID();
    EXPECT_EQ(m_db.GetAdminUserWithNoPassword(), adminId);

    // With the warning off the answer is -1 even though Administrator still has no password.
    ASSERT_TRUE(m_db.m_ServerOptionsTblMgr.SetWarnAboutNoAdminPassword(false));
    EXPECT_EQ(m_db.GetAdminUserWithNoPassword(), -1);
    // Switched on again before the password is set, so that the last -1 can only be due to the
    // password.
    ASSERT_TRUE(m_db.m_ServerOptionsTblMgr.SetWarnAboutNoAdminPassword(true));

    CNBServerUser* admin = users.GetUserAt(1);
    admin->m_strPassword.Assign("copy");
    // The record came from the database and carries its id, so the save updates that row and
    // answers the same id instead of adding a second Administrator.
    ASSERT_EQ(m_db.SaveServerUserRecord(admin), adminId);
    EXPECT_EQ(m_db.GetAdminUserWithNoPassword(), -1);
}

TEST_P(ServerDbRecordsTest, ServerUsersAreSavedReplacedAndDeleted) {
    const int32_t kim = AddUser("kim", "pw-kim");
    ASSERT_NE(kim, -1);
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Administrator", "kim"}));

    CNBServerUserList users;
    ASSERT_TRUE(m_db.ReadAllServerUsersIntoList(&users));
    // The password comes back in clear through the list, unlike the local administrator's, which
    // is kept as a hash.
    EXPECT_STREQ(users.GetUserAt(2)->m_strPassword.GetText(), "pw-kim");

    // An empty list changes nothing; a full one replaces every row.
    CNBServerUserList empty;
    ASSERT_TRUE(m_db.SaveServerUserList(&empty));
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Administrator", "kim"}));
    users.GetUserAt(2)->m_strUserName.Assign("kim.lee");
    // The list is given a raw pointer and the test never deletes it. The object stays reachable
    // through added after the save, which the deletion below depends on.
    auto* added = new CNBServerUser;
    added->m_strUserName.Assign("ann");
    users.AddItem(added);
    ASSERT_TRUE(m_db.SaveServerUserList(&users));
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Administrator", "kim.lee", "ann"}));

    // The save has written the new row's id into the list's own object; without that, added would
    // have no valid id to delete by.
    ASSERT_TRUE(m_db.DeleteServerUserRecord(added->GetRecordID()));
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Administrator", "kim.lee"}));

    // A list that fails part-way, after every old row was deleted, leaves the
    // table as it was: the second name does not fit its sealed column.
    CNBServerUserList broken;
    // The good name comes first, so the failure strikes after a new row was written. That "zed" is
    // missing afterwards shows that the insert was undone along with the deletions.
    for (const std::string& name : {std::string("zed"), std::string(200, 'n')}) {
        auto* user = new CNBServerUser;
        user->m_strUserName.Assign(name.c_str());
        broken.AddItem(user);
    }
    EXPECT_FALSE(m_db.SaveServerUserList(&broken));
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"Administrator", "kim.lee"}));
}

TEST_P(ServerDbRecordsTest, ServerUserNamesAndPasswordsAreNotStoredInClear) {
    if (!IsNative()) {
        GTEST_SKIP() << "the relational rows are checked by their table's tests";
    }
    ASSERT_NE(AddUser("visible-name", "visible-password"), -1);
    // Closed before the file is opened, so that the bytes read below are what the database leaves
    // on disk rather than a state still being written.
    m_db.CloseAllDatabases();
    std::string bytes;
    {
        std::FILE* file = std::fopen((m_location->ServerDir() + "SERVUSER.NBT").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char chunk[4096];
        size_t n = 0;
        // The chunks are joined into one string before the search. Searching chunk by chunk would
        // miss a name lying across a 4096-byte border.
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.append(chunk, n);
        }
        std::fclose(file);
    }
    EXPECT_EQ(bytes.find("visible-name"), std::string::npos);
    EXPECT_EQ(bytes.find("visible-password"), std::string::npos);
}

TEST_P(ServerDbRecordsTest, OperationsOnAClosedDatabaseLogTheirReason) {
    NBTestServerDB closed;
    // Capturing starts only after the closed database exists, so the lines belong to the two calls
    // below. Each line begins with a number for its severity: 2 for these failures, 3 for the
    // warning about a deleted mail message further down.
    nb_log_test::LogCapture capture;
    CNBServerUserList users;
    EXPECT_FALSE(closed.ReadAllServerUsersIntoList(&users));
    CNBServerUser user;
    EXPECT_EQ(closed.SaveServerUserRecord(&user), -1);
    const std::vector<std::string> lines = capture.Lines();
    // Fatal on purpose: with fewer lines, the indexing below would read past the end of the
    // vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "2 Unable to read the list of server users from the project because "
              "CHalvornServerDB is not initialized.");
    EXPECT_EQ(lines[1],
              "2 Unable to save server user record because CHalvornServerDB is not initialized.");
}

// ---- Message log -----------------------------------------------------------

class ServerDbLogTest : public ServerDbRecordsTest {
protected:
    // Entries with the levels 1..5 in turn; the message is the entry's number.
    void AddEntries(int32_t count) {
        // Entry 1 gets level 1, entry 5 level 5, entry 6 level 1 again, so a test can compute an
        // entry's level from its message. A failing ASSERT leaves only this helper, not the
        // calling test; the callers notice missing entries through their own counts.
        for (int32_t i = 1; i <= count; ++i) {
            int32_t id = 0;
            ASSERT_TRUE(m_db.m_MessageLogTblMgr.AddLogMessage(id, (i - 1) % 5 + 1,
                                                              std::to_string(i).c_str(), 0, "db",
                                                              nullptr, nullptr, nullptr));
        }
    }
    int32_t LiveEntries() {
        CNBLogMessageList all;
        EXPECT_TRUE(m_db.ReadAllLogMessagesIntoList(&all));
        return static_cast<int32_t>(all.GetCount());
    }
};

TEST_P(ServerDbLogTest, PagedReadFiltersOnePageAndCountsEveryLiveRow) {
    // Cleared rows stay in the table but are not counted.
    AddEntries(7);
    // The seven cleared rows lie in front of the live ones. If they were counted, the total would
    // be 1207 and every page would start seven rows too early.
    ASSERT_TRUE(m_db.DeleteAllLogMessages());
    AddEntries(1200);
    ASSERT_EQ(LiveEntries(), 1200);

    // One call's arguments and the levels it should let through. Pages count from 0, so page 1 is
    // the second one; a page size of 0 means the whole log as a single page, whatever the page
    // number.
    struct Case {
        int16_t level;
        int16_t mode;
        int32_t page;
        int32_t pageSize;
        std::vector<int32_t> levels;  // the levels that pass
    };
    const Case cases[] = {
        {3, 2, 1, 500, {3}},        // "Only"
        {3, 0, 1, 500, {1, 2, 3}},  // "and More Severe"
        {3, 1, 1, 500, {3, 4, 5}},  // "and Less Severe"
        {2, 2, 0, 0, {2}},          // one page
    };
    for (const Case& c : cases) {
        CNBLogMessageFilteredList list;
        CHVDateTimeList pageDates;
        // Starts at a value no count can have, so a read that leaves it unset is noticed.
        int32_t total = -1;
        ASSERT_TRUE(m_db.ReadAllLogMessagesIntoList(c.level, c.mode, c.page, c.pageSize, &list,
                                                    total, &pageDates));
        EXPECT_EQ(total, 1200);
        // Page 1 of 500 covers entries 501 to 1000. The page is cut first and filtered afterwards:
        // level 3 alone leaves 503, 508 and so on up to 998, 100 entries, not the 500 a filter
        // applied before the cut would try to deliver.
        const int32_t first = c.pageSize > 0 ? c.page * c.pageSize + 1 : 1;
        const int32_t last = c.pageSize > 0 ? first + c.pageSize - 1 : 1200;
        std::vector<std::string> expected;
        for (int32_t i = first; i <= last; ++i) {
            const int32_t level = (i - 1) % 5 + 1;
            for (int32_t passing : c.levels) {
                if (level == passing) {
                    expected.push_back(std::to_string(i));
                }
            }
        }
        std::vector<std::string> got;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            got.emplace_back(list.GetMessageAt(i)->m_strMessage.GetText());
        }
        EXPECT_EQ(got, expected) << "level " << c.level << " mode " << c.mode;
        // There is one date per page of the whole log, not just for the page asked for: 1200 rows
        // at 500 a page make 3 pages, the last with 200 rows.
        EXPECT_EQ(pageDates.GetCount(), c.pageSize > 0 ? 3u : 1u);
    }
}

TEST_P(ServerDbLogTest, PagesAgreeWithTheWholeLogWhenRowsBetweenAreDeleted) {
    // Deleted rows inside pages and on their edges; every page, its first
    // row's date and the total against the unpaged read.
    CHVDateTime when(CHVBaseDateTime::kKindNow);
    // The dates begin an hour back and move on by one second per entry. Each row thus has a date
    // of its own, and a page date taken from the wrong row can't match by chance.
    when.AddSeconds(-3600.0, 1.0);
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= 60; ++i) {
        int32_t id = 0;
        ASSERT_TRUE(m_db.m_MessageLogTblMgr.AddLogMessage(
            id, (i - 1) % 5 + 1, std::to_string(i).c_str(), 0, "db", nullptr, &when, nullptr));
        ids.push_back(id);
        when.AddSeconds(1.0, 1.0);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // The index counts from 0. Multiples of 7 from 0 to 56 are nine rows, and 9 and 10 make
        // eleven, which leaves the 49 live rows asserted below.
        if (i % 7 == 0 || i == 9 || i == 10) {
            ASSERT_TRUE(m_db.m_MessageLogTblMgr.DeleteRecordFromDatabase(ids[i]));
        }
    }
    CNBLogMessageList all;
    ASSERT_TRUE(m_db.ReadAllLogMessagesIntoList(&all));
    const int32_t live = static_cast<int32_t>(all.GetCount());
    ASSERT_EQ(live, 60 - 11);
    // With 49 live rows these sizes give 49 pages of one row, 7 pages with a single row on the
    // last, 5 pages with nine on the last, and one page that is never full.
    for (const int32_t pageSize : {1, 8, 10, 500}) {
        // Rounds up: (49 + 7) / 8 is 7, (49 + 9) / 10 is 5.
        const int32_t pages = (live + pageSize - 1) / pageSize;
        // Runs one page past the end on purpose. For that page the expected list is empty, but the
        // total and all page dates must still be right.
        for (int32_t page = 0; page <= pages; ++page) {
            CNBLogMessageFilteredList list;
            CHVDateTimeList pageDates;
            int32_t total = -1;
            ASSERT_TRUE(
                m_db.ReadAllLogMessagesIntoList(3, 0, page, pageSize, &list, total, &pageDates));
            EXPECT_EQ(total, live);
            std::vector<std::string> expected;
            // The page is taken from the live rows by position, and only then are rows above level
            // 3 dropped, so a page may hold fewer entries than its size.
            for (int32_t i = page * pageSize; i < std::min(live, (page + 1) * pageSize); ++i) {
                const CNBLogMessage* row = all.GetMessageAt(i + 1);
                if (row->m_nLogLevel <= 3) {
                    expected.emplace_back(row->m_strMessage.GetText());
                }
            }
            std::vector<std::string> got;
            for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
                got.emplace_back(list.GetMessageAt(i)->m_strMessage.GetText());
            }
            EXPECT_EQ(got, expected) << "page " << page << " of " << pageSize;
            ASSERT_EQ(pageDates.GetCount(), static_cast<ArrayIndexT>(pages));
            for (int32_t k = 0; k < pages; ++k) {
                // Page k starts at live row k * pageSize + 1 of the unpaged list; page 2 of size 8
                // starts at row 17. The date is that of the page's first live row even when the
                // level filter hides that row.
                EXPECT_EQ(pageDates.GetAt(k + 1)->Compare(
                              all.GetMessageAt(k * pageSize + 1)->m_logDate, true),
                          0)
                    << "date of page " << k << " of " << pageSize;
            }
        }
    }
}

TEST_P(ServerDbLogTest, EntriesAreDeletedUpToADate) {
    ASSERT_TRUE(m_db.DeleteAllLogMessages());
    EXPECT_EQ(LiveEntries(), 0);
    AddEntries(3);
    CHVDateTime unset;
    // An unset date is refused and deletes nothing; the count of 3 shows that it is not taken as
    // "no limit".
    EXPECT_FALSE(m_db.DeleteLogMessagesBefore(unset));
    EXPECT_EQ(LiveEntries(), 3);
    CHVDateTime later(CHVBaseDateTime::kKindNow);
    // A minute ahead, so that entries written a moment ago certainly lie before the limit.
    later.AddSeconds(60, 1);
    EXPECT_TRUE(m_db.DeleteLogMessagesBefore(later));
    EXPECT_EQ(LiveEntries(), 0);
}

// ---- Mail queue ------------------------------------------------------------

class ServerDbMailTest : public ServerDbRecordsTest {
protected:
    // A queued message with the given tries and last try so many minutes
    // back (none: never tried) and its recipients.
    int32_t Queue(const char* subject, int16_t tries, std::optional<double> minutesAgo,
                  std::vector<std::pair<int16_t, bool>> recipients = {
                      {kMailAddressInternet, false}}) {
        CNBMailMessage message;
        message.SetSubject(subject);
        message.SetNumOfTries(tries);
        // Without a value the last try is left unset, which is different from a try long ago:
        // tests check it with IsSet().
        if (minutesAgo) {
            message.SetLastTry(MinutesAgo(*minutesAgo));
        }
        int32_t n = 0;
        for (auto [type, refused] : recipients) {
            CNBMailRecipient* r = message.AddRecipient(
                "R", ("r" + std::to_string(++n) + "@example.com").c_str(), type, 1);
            r->SetCouldNotSend(refused);
        }
        return m_db.SaveMailMessageRecord(&message);
    }
    // The subjects GetNextMailMessageToSend hands out in turn.
    std::vector<std::string> Picked(bool smtpOnly) {
        // Passing the last id back in moves the search forward. The loop ends only because each
        // pick has a higher id than the one before; a pick that answered the same id again would
        // keep it running forever.
        std::vector<std::string> subjects;
        int32_t last = 0;
        CNBMailMessage message;
        while (m_db.GetNextMailMessageToSend(&message, last, smtpOnly)) {
            subjects.emplace_back(message.GetSubject().GetText());
            last = message.GetRecordID();
        }
        return subjects;
    }
    int32_t QueuedCount() {
        CNBMailMessageList list;
        EXPECT_TRUE(m_db.ReadAllMailMessagesIntoList(&list));
        return static_cast<int32_t>(list.GetCount());
    }
};

TEST_P(ServerDbMailTest, MessagesArePickedByTriesLastTryAndRecipients) {
    Queue("fresh", 0, std::nullopt);
    // Never tried by date, so only the number of tries keeps it back. Three tries still pass
    // below, four do not.
    Queue("four tries", 4, std::nullopt);
    Queue("three tries", 3, 61);
    // This pair brackets the waiting time between tries: 59 minutes are too few, 61 are enough.
    // The exact hour is left out because the clock moves on between queuing and picking.
    Queue("59 minutes ago", 1, 59);
    Queue("61 minutes ago", 1, 61);
    Queue("all refused", 0, std::nullopt, {{kMailAddressInternet, true}});
    Queue("mapi only", 0, std::nullopt, {{kMailAddressMAPI, false}});
    // The explicit empty list replaces the default single recipient; leaving the argument out
    // would queue an ordinary message.
    const int32_t bare = Queue("no recipients", 0, std::nullopt, {});
    ASSERT_NE(bare, -1);
    ASSERT_EQ(QueuedCount(), 8);

    EXPECT_EQ(Picked(true), (std::vector<std::string>{"fresh", "three tries", "61 minutes ago"}));
    // The message without recipients is gone; the others stay queued.
    EXPECT_EQ(QueuedCount(), 7);
    // The same messages come out a second time, so picking by itself neither counts a try nor sets
    // a last try. "mapi only" joins them because the restriction to internet recipients is lifted.
    EXPECT_EQ(Picked(false),
              (std::vector<std::string>{"fresh", "three tries", "61 minutes ago", "mapi only"}));
}

TEST_P(ServerDbMailTest, PickedMessageLosesRefusedAndNonInternetRecipients) {
    Queue("mixed", 0, std::nullopt,
          {{kMailAddressInternet, true}, {kMailAddressMAPI, false}, {kMailAddressInternet, false}});
    CNBMailMessage message;
    ASSERT_TRUE(m_db.GetNextMailMessageToSend(&message, 0, true));
    // r1 is dropped as refused and r2 because only internet recipients are wanted, which leaves
    // r3.
    ASSERT_EQ(message.GetRecipientCount(), 1);
    EXPECT_STREQ(message.GetRecipients().GetRecipientAt(1)->GetAddress().GetText(),
                 "r3@example.com");
}

TEST_P(ServerDbMailTest, SavedMessageReadsBackWithItsRecipients) {
    const int32_t id =
        Queue("hello", 2, 5, {{kMailAddressInternet, false}, {kMailAddressMAPI, true}});
    ASSERT_NE(id, -1);
    CNBMailMessageList list;
    ASSERT_TRUE(m_db.ReadAllMailMessagesIntoList(&list));
    ASSERT_EQ(list.GetCount(), 1u);
    CNBMailMessage* message = list.GetMessageAt(1);
    EXPECT_EQ(message->GetRecordID(), id);
    EXPECT_STREQ(message->GetSubject().GetText(), "hello");
    EXPECT_EQ(message->GetNumOfTries(), 2);
    ASSERT_EQ(message->GetRecipientCount(), 2);
    EXPECT_TRUE(message->GetRecipients().GetRecipientAt(2)->CouldNotSend());

    // Saved again, its recipient rows are replaced, not added to.
    message->GetRecipients().RemoveAll();
    message->AddRecipient("Only", "only@example.com", kMailAddressInternet, 1);
    // The message has an id from the read, so the save updates its row and answers that same id.
    ASSERT_EQ(m_db.SaveMailMessageRecord(message), id);
    // Fills the list anew. The pointer message refers to an item of the earlier contents and must
    // not be used after this line.
    ASSERT_TRUE(m_db.ReadAllMailMessagesIntoList(&list));
    ASSERT_EQ(list.GetMessageAt(1)->GetRecipientCount(), 1);

    // A message marked deleted is refused with a warning.
    nb_log_test::LogCapture capture;
    CNBMailMessage gone;
    gone.SetDeleted();
    EXPECT_EQ(m_db.SaveMailMessageRecord(&gone), -1);
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"3 Unable to save mail message record because mail "
                                        "message is marked as deleted."}));
}

TEST_P(ServerDbMailTest, ChangesAndRecipientDeletionsKeepTheQueueConsistent) {
    const int32_t id =
        Queue("m", 0, std::nullopt, {{kMailAddressInternet, false}, {kMailAddressInternet, false}});
    CNBMailMessage message;
    ASSERT_TRUE(m_db.GetNextMailMessageToSend(&message, 0, false));
    // The first recipient was sent, the second refused.
    message.GetRecipients().GetRecipientAt(2)->SetCouldNotSend(true);
    // Raises the tries from 0 to 1 and notes the time of the attempt. This changes just the
    // object; the stored row follows with SaveMailMessageChanges.
    message.CountAttempt();
    // Deletes the rows of recipients not marked as refused, that is, those the message has
    // reached. The mark on the second recipient must therefore be set before this call, or its row
    // would go as well.
    ASSERT_TRUE(m_db.DeleteMailMessageRecipients(&message));
    m_db.SaveMailMessageChanges(&message);
    // Answers true although nothing is deleted: a refused recipient's row is still there, so the
    // message stays. The result tells that the call went through, not that the message is gone.
    EXPECT_TRUE(m_db.DeleteMailMessageIfNoRecipients(id));
    ASSERT_EQ(QueuedCount(), 1);

    CNBMailMessageList list;
    ASSERT_TRUE(m_db.ReadAllMailMessagesIntoList(&list));
    CNBMailMessage* stored = list.GetMessageAt(1);
    EXPECT_EQ(stored->GetNumOfTries(), 1);
    EXPECT_TRUE(stored->GetLastTry().IsSet());
    ASSERT_EQ(stored->GetRecipientCount(), 1);
    EXPECT_TRUE(stored->GetRecipients().GetRecipientAt(1)->CouldNotSend());
    // Only refused recipients are left: nothing to send.
    EXPECT_FALSE(m_db.GetNextMailMessageToSend(&message, 0, false));

    // Another attempt is asked for: tries, last try and refusals are reset,
    // and the mail thread is woken.
    CAdvDynamicArray ids(4);
    ids.AddUnique(id);
    // The counter may already stand above 0 from earlier calls, so the test compares the
    // difference.
    const int32_t wakes = m_location->Host().m_nMailWakes.load();
    // The second argument chooses what happens to the listed messages: false queues them for
    // another attempt, true deletes them.
    ASSERT_TRUE(m_db.ProcessMailMessages(&ids, false));
    EXPECT_EQ(m_location->Host().m_nMailWakes.load(), wakes + 1);
    // Succeeds where the same call failed before the reset, since the refused recipient counts as
    // open again.
    ASSERT_TRUE(m_db.GetNextMailMessageToSend(&message, 0, false));
    EXPECT_EQ(message.GetNumOfTries(), 0);
    EXPECT_FALSE(message.GetLastTry().IsSet());

    // Deleted with its recipients.
    ASSERT_TRUE(m_db.ProcessMailMessages(&ids, true));
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_FALSE(m_db.ProcessMailMessages(nullptr, true));
}

TEST_P(ServerDbMailTest, MessageWithoutRecipientRowsIsDeletedOnRequest) {
    const int32_t id = Queue("m", 0, std::nullopt);
    CNBMailMessage message;
    ASSERT_TRUE(m_db.GetNextMailMessageToSend(&message, 0, false));
    // The only recipient is not marked as refused, so its row goes and the message is left without
    // any. This is the case in which the next call really deletes the message.
    ASSERT_TRUE(m_db.DeleteMailMessageRecipients(&message));
    EXPECT_TRUE(m_db.DeleteMailMessageIfNoRecipients(id));
    EXPECT_EQ(QueuedCount(), 0);
    nb_log_test::LogCapture capture;
    // -1 is the id of a record never saved; it is refused with a log line instead of being treated
    // as a message that is already gone.
    EXPECT_FALSE(m_db.DeleteMailMessageIfNoRecipients(-1));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"2 Unable to delete mail message record "
                                                         "because record ID is invalid."}));
}

TEST_P(ServerDbMailTest, ListIsSavedInOneTransaction) {
    CNBMailMessageList list;
    for (const char* subject : {"a", "b"}) {
        auto* message = new CNBMailMessage;
        message->SetSubject(subject);
        message->AddRecipient("R", "r@example.com", kMailAddressInternet, 1);
        list.AddItem(message);
    }
    // In a list a message marked as deleted is passed over and the save still succeeds, whereas
    // saving such a message singly is refused. Its id stays -1, while the two others get theirs
    // written into the list's objects.
    auto* skipped = new CNBMailMessage;
    skipped->SetDeleted();
    list.AddItem(skipped);
    ASSERT_TRUE(m_db.SaveMailMessageList(&list));
    EXPECT_NE(list.GetMessageAt(1)->GetRecordID(), -1);
    EXPECT_NE(list.GetMessageAt(2)->GetRecordID(), -1);
    EXPECT_EQ(skipped->GetRecordID(), -1);
    EXPECT_EQ(QueuedCount(), 2);
}

// ---- Project definitions ---------------------------------------------------

class ServerDbProjectTest : public ServerDbRecordsTest {
protected:
    int32_t Save(const char* directory, int16_t order, CNBString* full = nullptr) {
        CNBDbProject project;
        project.m_strDescription.Assign(directory);
        project.SetDbPath(directory);
        project.m_nListOrder = order;
        CNBString out;
        // The save always needs a string for the full path; it is handed on only to callers that
        // asked for it.
        const int32_t id = m_db.SaveDbProjectRecord(&project, out);
        if (full != nullptr) {
            *full = out;
        }
        return id;
    }
    // Directory and list order of each project, in the order of the read. The tests expect that to
    // be by list order, not by id: "three" comes before "seven" although it was saved later.
    std::vector<std::pair<std::string, int16_t>> Orders() {
        CNBDbProjectList list;
        EXPECT_TRUE(m_db.ReadAllDbProjectsIntoList(&list));
        std::vector<std::pair<std::string, int16_t>> orders;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            orders.emplace_back(list.GetProjectAt(i)->m_strDirectory.GetText(),
                                list.GetProjectAt(i)->m_nListOrder);
        }
        return orders;
    }
};

TEST_P(ServerDbProjectTest, NewProjectTakesAFreeListOrderVersionAndUUID) {
    ASSERT_NE(Save("seven", 7), -1);
    ASSERT_NE(Save("three", 3), -1);
    ASSERT_NE(Save("zero", 0), -1);   // below 1: highest + 1
    ASSERT_NE(Save("taken", 3), -1);  // 3 is taken: highest + 1
    EXPECT_EQ(Orders(), (std::vector<std::pair<std::string, int16_t>>{
                            {"three", 3}, {"seven", 7}, {"zero", 8}, {"taken", 9}}));

    CNBDbProject project;
    project.SetDbPath("uuid");
    CNBString full;
    const int32_t id = m_db.SaveDbProjectRecord(&project, full);
    // The save fills in what the project lacked, version and UUID as well as the id, and does so
    // in the caller's object, which the checks below read without going back to the table.
    ASSERT_NE(id, -1);
    EXPECT_EQ(project.GetRecordID(), id);
    EXPECT_STREQ(project.m_strProjectVersion.GetText(), "7.0");
    // The form of a random UUID, in braces and upper case: the third group starts with the version
    // digit 4, the fourth with 8, 9, A or B for the variant. regex_match compares the whole
    // string, so extra characters fail as well.
    EXPECT_TRUE(std::regex_match(
        project.m_strProjectUUID.GetText(),
        std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
        << project.m_strProjectUUID.GetText();
    if (IsNative()) {
        EXPECT_EQ(std::string(full.GetText()), m_location->ServerDir() + "NBDbs/uuid/");
    }

    // An existing project keeps what it has.
    project.m_strNotes.Assign("changed");
    // With its id already set the project is updated in place; the unchanged id shows that no
    // second row was made.
    EXPECT_EQ(m_db.SaveDbProjectRecord(&project, full), id);
    CNBDbProjectList list;
    ASSERT_TRUE(m_db.ReadAllDbProjectsIntoList(&list));
    EXPECT_STREQ(list.FindProject(id)->m_strNotes.GetText(), "changed");
    EXPECT_FALSE(list.FindProject(id)->m_bNeedsUpgrade);
}

TEST_P(ServerDbProjectTest, HiddenAndRelativeFolderNamesAreRefused) {
    for (const char* name : {".", "..", ".hidden", "../escape", "a/../b", "/srv/.x/p", "", " "}) {
        // Each name is tried through SetDbPath and also written straight into the directory field.
        // The second way bypasses anything SetDbPath does to the name, so the refusal has to come
        // from the save itself.
        for (bool raw : {false, true}) {
            CNBDbProject project;
            if (raw) {
                project.m_strDirectory.Assign(name);
            } else {
                project.SetDbPath(name);
            }
            // A new capture for each attempt, so that exactly one line per refusal is expected.
            nb_log_test::LogCapture capture;
            CNBString full;
            EXPECT_EQ(m_db.SaveDbProjectRecord(&project, full), -1) << name;
            EXPECT_EQ(capture.Lines(),
                      (std::vector<std::string>{"2 Unable to save database project record "
                                                "because the project directory name is invalid."}))
                << name;
        }
    }
    EXPECT_TRUE(Orders().empty());
    // Only a dot at the start of a path part is refused; one inside a name is accepted.
    EXPECT_NE(Save("a.b", 0), -1);
}

TEST_P(ServerDbProjectTest, TwoProjectsSwapTheirListOrders) {
    const int32_t a = Save("a", 1);
    const int32_t b = Save("b", 2);
    ASSERT_TRUE(m_db.SwapDbProjectOrder(a, b));
    EXPECT_EQ(Orders(), (std::vector<std::pair<std::string, int16_t>>{{"b", 1}, {"a", 2}}));
    nb_log_test::LogCapture capture;
    EXPECT_FALSE(m_db.SwapDbProjectOrder(a, 999));
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"2 Unable to swap order of database project records "
                                        "because unable to find the record in the project."}));
    // The failed swap leaves both rows alone. Had "a" been changed before the missing partner was
    // noticed, its order would differ here.
    EXPECT_EQ(Orders(), (std::vector<std::pair<std::string, int16_t>>{{"b", 1}, {"a", 2}}));
}

TEST_P(ServerDbProjectTest, CompactOnceFlagAndUpgradeNeedAreKeptPerProject) {
    CNBDbProject old;
    old.SetDbPath("old");
    // A version set beforehand is kept instead of being replaced by "7.0", and it is what makes
    // the project need an upgrade when read back.
    old.m_strProjectVersion.Assign("6.1");
    CNBString full;
    const int32_t id = m_db.SaveDbProjectRecord(&old, full);
    ASSERT_NE(id, -1);
    m_db.SetCompactOnceFlag(id, true);
    CNBDbProjectList list;
    ASSERT_TRUE(m_db.ReadAllDbProjectsIntoList(&list));
    ASSERT_NE(list.FindProject(id), nullptr);
    EXPECT_TRUE(list.FindProject(id)->m_bCompactOnce);
    EXPECT_TRUE(list.FindProject(id)->m_bNeedsUpgrade);

    nb_log_test::LogCapture capture;
    // The call's result is not looked at here; for an unknown id the log line is what tells that
    // nothing was updated.
    m_db.SetCompactOnceFlag(777, true);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"2 Failed to update the compact project "
                                                         "flag because the project was not found "
                                                         "in the server db."}));
}

// ---- RDBMS connection definitions ------------------------------------------

bool HasPoolManager(int32_t id) {
    uint8_t status = 0;
    // The id is known to the pool if it either lends a connection or gives a reason in status for
    // not doing so; no connection and status 0 means unknown. A lent connection is returned at
    // once, so asking leaves none in use.
    CDbConnection* connection = GetDBConnectionPool().GetDBConnection(id, status);
    if (connection != nullptr) {
        GetDBConnectionPool().ReturnDBConnection(connection);
    }
    return connection != nullptr || status != 0;
}

TEST_P(ServerDbRecordsTest, ConnectionDefinitionsReachThePoolAndLeaveIt) {
    // A PostgreSQL database of its own, needed on the native back end too, because the pool
    // connects to what the definition describes and not to the server database.
    NBPgTestDatabase database;
    ASSERT_TRUE(database.Ok()) << database.Error();
    ASSERT_TRUE(database.Exec(kPoolOptionsSchema));

    CNBDbRDBMSConnectionList list;
    auto definition = PoolDefinition(database, -1, 1, 4);
    // Ownership passes from the unique_ptr to the list.
    list.AddItem(definition.release());
    ASSERT_TRUE(m_db.SaveRDBMSConnectionList(&list));
    const int32_t id = list.GetConnectionAt(1)->GetRecordID();
    ASSERT_NE(id, -1);
    // Saving the list did two things: it stored the row and made the connection known to the pool.
    EXPECT_TRUE(HasPoolManager(id));

    CNBDbRDBMSConnectionList stored;
    ASSERT_TRUE(m_db.ReadAllRDBMSConnectionsIntoList(&stored));
    ASSERT_EQ(stored.GetCount(), 1u);
    EXPECT_EQ(stored.GetConnectionAt(1)->m_strPassword, CNBString(database.Password().c_str()));

    // A project on the connection carries a copy of it and its sessions.
    CNBDbProject project;
    project.SetDbPath("on-rdbms");
    project.m_nProjectType = CNBDbProject::kRDBMSProject;
    project.m_nConnectionId = id;
    CNBString full;
    ASSERT_NE(m_db.SaveDbProjectRecord(&project, full), -1);
    // Set after the project was saved and before it is read: the session count comes from the host
    // at the time of the read and is not part of the stored row.
    m_location->Host().m_nSessions = 2;
    CNBDbProjectList projects;
    ASSERT_TRUE(m_db.ReadAllDbProjectsIntoList(&projects));
    ASSERT_EQ(projects.GetCount(), 1u);
    EXPECT_EQ(projects.GetProjectAt(1)->m_nSessionCount, 2);
    EXPECT_EQ(projects.GetProjectAt(1)->m_connection.m_strDataSource,
              CNBString(database.DataSource().c_str()));

    // The pool cannot give the definition up: the row stays.
    ASSERT_TRUE(GetDBConnectionPool().RemoveRDBMSConnection(id));
    stored.GetConnectionAt(1)->SetDeleted();
    {
        nb_log_test::LogCapture capture;
        EXPECT_FALSE(m_db.SaveRDBMSConnectionList(&stored));
        EXPECT_EQ(
            capture.Lines(),
            (std::vector<std::string>{"2 The server failed to remove a deleted connection from "
                                      "the connection pool for the datasource: " +
                                      database.DataSource() + "."}));
    }
    CNBDbRDBMSConnectionList kept;
    ASSERT_TRUE(m_db.ReadAllRDBMSConnectionsIntoList(&kept));
    EXPECT_EQ(kept.GetCount(), 1u);

    // Puts the definition back into the pool, so the same list can be saved again. Its item is
    // still there and still marked as deleted after the failed save.
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*stored.GetConnectionAt(1)));
    ASSERT_TRUE(m_db.SaveRDBMSConnectionList(&stored));
    EXPECT_FALSE(HasPoolManager(id));
    // The row is gone this time, and so is the item the reused list held before.
    ASSERT_TRUE(m_db.ReadAllRDBMSConnectionsIntoList(&stored));
    EXPECT_EQ(stored.GetCount(), 0u);
}

// Each fixture class is a googletest suite of its own and needs its own line; the derived ones do
// not take over the parameters of ServerDbRecordsTest, and without them their tests would not run.
NB_BOTH_BACK_ENDS(ServerDbRecordsTest);
NB_BOTH_BACK_ENDS(ServerDbLogTest);
NB_BOTH_BACK_ENDS(ServerDbMailTest);
NB_BOTH_BACK_ENDS(ServerDbProjectTest);

// A pick starts after the last id handed out, whether that row is still
// there, deleted or beyond the last one.
TEST_P(ServerDbMailTest, PickingGoesOnAfterTheLastIdHandedOut) {
    // Ids rise in the order of queuing, which the expectations below depend on. The fixture's
    // back-end line above covers this test as well, since googletest expands the parameters when
    // the program starts, not where the macro stands.
    const int32_t a = Queue("a", 0, std::nullopt);
    const int32_t b = Queue("b", 0, std::nullopt);
    const int32_t c = Queue("c", 0, std::nullopt);
    CAdvDynamicArray gone(4);
    gone.AddUnique(b);
    ASSERT_TRUE(m_db.ProcessMailMessages(&gone, true));
    CNBMailMessage message;
    const auto pickAfter = [&](int32_t last) {
        // Picks do not change the queue, so the calls below can be made in any order. -1 stands
        // for "nothing to send".
        return m_db.GetNextMailMessageToSend(&message, last, false) ? message.GetRecordID() : -1;
    };
    EXPECT_EQ(pickAfter(-1), a);
    EXPECT_EQ(pickAfter(a), c);
    // The row of b no longer exists, yet the search goes on with c: it looks for an id greater
    // than the last one and does not need to find that one first.
    EXPECT_EQ(pickAfter(b), c);
    EXPECT_EQ(pickAfter(c), -1);
    EXPECT_EQ(pickAfter(c + 1000), -1);
}

}  // namespace nb_server_db_records_test
