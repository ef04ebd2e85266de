// The in-place upgrade of old native server databases, on directories the
// tests write byte by byte from the old formats.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/upgrade/server_db_converter.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/tables/secret_columns.h"
#include "tests/fixtures/legacy/old_server_db_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_legacy_fixture::OldRow;
using nb_legacy_fixture::OldServerDb;
namespace fs = std::filesystem;

// Upgraded options must verify against this password, not against the "#old admin#" value that the
// sample stores as option 30.
constexpr char kInitialPassword[] = "first-admin-Pw";

class UpgradeHost : public nb_server_db_test::NBFakeServerDbHost {
public:
    void GetInitialLocalAdminPassword(CNBString& target) override {
        target.Assign(kInitialPassword);
    }
};

// Two projects, one deleted, a Windows path and a missing folder; options
// with the original's scrambled values; log and mail rows, some deleted.
OldServerDb ServerDbUpgradeTestSample(const std::string& version) {
    OldServerDb db;
    db.version = version;
    // The trailing true marks a row as deleted in the old table, here and in the lists below.
    // "Gone" must therefore not reach the new database, which leaves three projects from this
    // sample.
    db.projects = {{{"3", "Alpha", "Alpha", "1", "T", "T", "T", "F", "F"}},
                   {{"4", "Gone", "Gone", "2", "T", "F", "T", "F", "F"}, true},
                   {{"7", "Beta", "C:\\Nimbra\\Projects\\Beta", "3", "T", "T", "F", "F", "T"}},
                   {{"9", "Missing", "NoSuchFolder. ", "4", "F", "T", "T", "F", "F"}}};
    // Pairs of option number and stored text. The tests read 1 back as the web timeout, 6 as the
    // SMTP switch, 7 as the SMTP host and 9 as the MAPI password; 23 and 28 are not carried over.
    db.options = {{1, "25"},
                  {6, "y"},
                  {7, "smtp.example"},
                  {9, "mapi-as-stored"},
                  {19, "N"},
                  {23, "#scrambled#"},
                  {28, "#scrambled too#"},
                  {30, "#old admin#"}};
    // The deleted row sits between two live ones, so a correct copy puts "second" directly after
    // "first". The failure cases damage the last row, index 2, so that "first" has been read
    // before the error.
    db.log = {{{"40", "20240102 10:00:00", "2", "first", "11", "DbA", "ann"}},
              {{"41", "20240102 10:05:00", "3", "deleted one", "0", "", ""}, true},
              {{"42", "20240103 11:00:00", "5", "second", "0", "", "bob"}}};
    db.users = {{{"1", "sealed-user", "sealed-password"}}};
    db.mail = {
        {{"70", "20240105 09:00:00", "a@example.com", "Ann", "Hi", "Body text\r\nline 2", "T",
          "20240105 09:30:00", "2", "T"}},
        {{"71", "20240105 09:01:00", "b@example.com", "Bob", "Gone", "", "F", "", "0", "F"}, true},
        {{"72", "20240106 09:00:00", "c@example.com", "Cy", "Second", "x", "F", "", "0", "F"}}};
    if (version == "2.0g") {
        // A 2.0g mail row has one column fewer than a 6.0 row. The one dropped is the HTML flag,
        // so message 70 is HTML after a 6.0 upgrade and plain after a 2.0g one.
        for (OldRow& row : db.mail) {
            row.values.pop_back();
        }
    }
    // The second column is the id of the mail message. Message 70 keeps Rae and Sam, as Dead is
    // deleted, which makes Sam its recipient number 2; message 72 has Tia alone.
    db.recipients = {{{"1", "70", "Rae", "rae@example.com", "1", "1", "F"}},
                     {{"2", "70", "Dead", "dead@example.com", "1", "2", "T"}, true},
                     {{"3", "70", "Sam", "sam@example.com", "1", "2", "T"}},
                     {{"4", "72", "Tia", "tia@example.com", "1", "1", "F"}}};
    return db;
}

// A server folder where the server looks for its database, and the log.
class ServerDbUpgradeTest : public ::testing::Test {
protected:
    ServerDbUpgradeTest() {
        // The database folder must be NBServDb under this directory, because the test database
        // opened after an upgrade is given no path and finds it through the host.
        m_host.m_strAppDir = m_folder.Root() + "/";
        m_strDir = m_folder.Root() + "/NBServDb/";
        fs::create_directories(m_strDir);
    }

    static OldServerDb Sample(const std::string& version) {
        return ServerDbUpgradeTestSample(version);
    }

    // A project folder holding nothing but its lock table, which is all the upgrade needs to learn
    // the project's version.
    void WriteProject(const std::string& name, const std::string& version) {
        const std::string dir = m_strDir + "NBDbs/" + name + "/";
        fs::create_directories(dir);
        nb_legacy_fixture::WriteOldTable(dir, nb_legacy_fixture::OwnerLockTable(version));
    }

    int32_t Upgrade() {
        // A fresh converter for each call, so no reader or output database from one run reaches
        // the next.
        CServerDbConverter converter;
        return converter.PerformUpgrade(m_strDir.c_str());
    }

    bool HasLine(const std::string& line) const {
        // Looks for a whole line in everything captured so far, whatever MarkLog has set. Lines
        // begin with the level, so an error is written here as "2 " and its text.
        const auto lines = m_log.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Lines since the last MarkLog that hold the part.
    int CountContaining(const std::string& part) const {
        const auto lines = m_log.Lines();
        int count = 0;
        // Starts at the mark, and a line that holds the part twice still counts once.
        for (size_t i = m_nMark; i < lines.size(); ++i) {
            count += lines[i].find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    void MarkLog() { m_nMark = m_log.Lines().size(); }

    // Declared first and so destroyed last: the folder outlives the host and the log capture that
    // follow it.
    NBTempFolder m_folder;
    UpgradeHost m_host;
    std::string m_strDir;
    nb_log_test::LogCapture m_log;
    size_t m_nMark = 0;
};

// Each generation is upgraded in a freshly emptied directory, and the result is then opened as a
// server would open it. Most expected values are the same for both; the HTML flag and the line
// about option 28 differ by version.
TEST_F(ServerDbUpgradeTest, BothGenerationsUpgradeInPlaceAndKeepWhatTheyHeld) {
    for (const std::string version : {"6.0", "2.0g"}) {
        SCOPED_TRACE(version);
        // Makes the CountContaining checks below count this round's lines only; without it the
        // second generation would also count those of the first.
        MarkLog();
        fs::remove_all(m_strDir);
        fs::create_directories(m_strDir);
        OldServerDb old = Sample(version);
        old.projects.push_back({{"11", "Locked", "Locked", "5", "T", "T", "T", "F", "F"}});
        nb_legacy_fixture::WriteOldServerDb(m_strDir, old);
        WriteProject("Alpha", "5.0");
        WriteProject("Locked", "6.0");
        // Another program holds the project's lock table.
        const int held = open((m_strDir + "NBDbs/Locked/OWNERLCK.NBT").c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        // The lock lasts until close(held) after the upgrade. LOCK_NB turns a clash into a failed
        // assertion where the test would otherwise hang.
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        // A backup folder from an earlier run: the next one is taken.
        const std::string backup = version == "6.0" ? "old" : "old1";
        // Only the 2.0g round finds "old" taken, so its backup must go to "old1", while the 6.0
        // round gets plain "old".
        if (version != "6.0") {
            fs::create_directories(m_strDir + "old");
        }
        // Names from a system that ignores case go to the backup as they are.
        const std::string logTable = version == "6.0" ? "msglog.nbt" : "MSGLOG.NBT";
        // For 2.0g both names are the same and the rename changes nothing; only the 6.0 round has
        // a lower-case table.
        fs::rename(m_strDir + "MSGLOG.NBT", m_strDir + logTable);
        ASSERT_EQ(Upgrade(), 0);
        close(held);
        EXPECT_TRUE(fs::exists(m_strDir + backup + "/" + logTable));
        EXPECT_FALSE(fs::exists(m_strDir + "msglog.nbt"));
        EXPECT_TRUE(fs::exists(m_strDir + backup + "/OWNERLCK.NBT"));
        // A successful upgrade leaves no temporary folder behind.
        EXPECT_FALSE(fs::exists(m_strDir + "temp"));

        nb_server_db_test::NBTestServerDB db;
        ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
        EXPECT_EQ(std::string(db.GetStoredVersion().GetText()), "7.0");

        CNBDbProjectList projects;
        ASSERT_TRUE(db.ReadAllDbProjectsIntoList(&projects));
        // Alpha, Beta and Missing from the sample plus Locked; the deleted "Gone" is not counted.
        ASSERT_EQ(projects.GetCount(), 4);
        std::map<std::string, const CNBDbProject*> byName;
        // The list counts from 1. The map holds pointers to the list's own projects, so the list
        // must outlive it.
        for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
            byName[projects.GetProjectAt(i)->m_strDescription.GetText()] = projects.GetProjectAt(i);
        }
        ASSERT_EQ(byName.count("Alpha"), 1u);
        EXPECT_EQ(byName["Alpha"]->GetRecordID(), 3);
        // The version comes from the lock table in the project's own folder, which WriteProject
        // gave "5.0", and not from the server database's "6.0" or "2.0g".
        EXPECT_EQ(std::string(byName["Alpha"]->m_strProjectVersion.GetText()), "5.0");
        // The Windows path keeps its last component, a name under NBDbs/.
        EXPECT_EQ(std::string(byName["Beta"]->m_strDirectory.GetText()), "Beta");
        EXPECT_TRUE(byName["Beta"]->m_bCompactOnce);
        // The shortened path is reported once, with the full old value, so an administrator can
        // find where the project used to be.
        EXPECT_EQ(CountContaining("C:\\Nimbra\\Projects\\Beta"), 1);
        // A folder that is not there: saved, without a version; "." and " " trimmed.
        EXPECT_EQ(std::string(byName["Missing"]->m_strDirectory.GetText()), "NoSuchFolder");
        EXPECT_TRUE(byName["Missing"]->m_strProjectVersion.IsEmpty());
        // A lock table that cannot be opened does not stop the upgrade: the project is saved with
        // this placeholder version and an error is logged.
        EXPECT_EQ(std::string(byName["Locked"]->m_strProjectVersion.GetText()), "Ver ???");
        EXPECT_TRUE(
            HasLine("2 Unable to open a projects OwnershipLock table while looking for "
                    "version information."));

        CServerDbOptions options;
        ASSERT_TRUE(db.ReadServerDbOptions(options));
        EXPECT_EQ(options.m_nWebTimeout, 25);
        EXPECT_TRUE(options.m_bSmtpEnabled);
        EXPECT_EQ(std::string(options.m_strSmtpHost.GetText()), "smtp.example");
        // The sample has no row for the welcome text, so this is the value an option takes when
        // the old table lacks it.
        EXPECT_EQ(std::string(options.m_strWebWelcome.GetText()), "Welcome to Nimbra Pro");
        EXPECT_EQ(std::string(options.m_strMapiPassword.GetText()), "mapi-as-stored");
        EXPECT_TRUE(options.m_strSmtpPassword.IsEmpty());
        EXPECT_TRUE(options.m_strAccountServerPassword.IsEmpty());
        // The new password is checked through VerifyLoginPassword and not compared as text, as the
        // stored form need not equal what is typed.
        EXPECT_TRUE(
            VerifyLoginPassword(kInitialPassword, options.m_strLocalAdminPassword.GetText()));
        EXPECT_EQ(CountContaining("Server option 23 "), 1);
        // The sample stores option 28 for both generations, yet the line about it is expected for
        // 6.0 alone.
        EXPECT_EQ(CountContaining("Server option 28 "), version == "6.0" ? 1 : 0);
        // The part is a common prefix, so one check covers both "#scrambled#" and "#scrambled
        // too#".
        EXPECT_EQ(CountContaining("#scrambled"), 0);  // no value is ever logged
        EXPECT_EQ(CountContaining("#old admin#"), 0);

        std::vector<std::string> texts = db.LogTexts();
        // The log may hold other entries as well, so the test looks for "first" and then checks
        // its neighbour, not fixed positions.
        auto first = std::find(texts.begin(), texts.end(), "first");
        ASSERT_NE(first, texts.end());
        EXPECT_EQ(*(first + 1), "second");
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "deleted one"), 0);

        CNBMailMessageList mail;
        ASSERT_TRUE(db.ReadAllMailMessagesIntoList(&mail));
        ASSERT_EQ(mail.GetCount(), 2);
        const CNBMailMessage* hi = mail.GetMessageAt(1);
        EXPECT_EQ(std::string(hi->GetSubject().GetText()), "Hi");
        EXPECT_EQ(std::string(hi->GetBody().GetText()), "Body text\r\nline 2");
        EXPECT_EQ(hi->GetNumOfTries(), 2);
        EXPECT_EQ(hi->IsHTML(), version == "6.0");
        ASSERT_EQ(hi->GetRecipientCount(), 2);
        EXPECT_EQ(std::string(hi->GetRecipients().GetRecipientAt(2)->GetAddress().GetText()),
                  "sam@example.com");
        EXPECT_EQ(mail.GetMessageAt(2)->GetRecipientCount(), 1);
        // Closed before the next round removes the whole directory.
        db.CloseAllDatabases();
        // SERVUSER came over as its files.
        EXPECT_TRUE(fs::exists(m_strDir + "SERVUSER.NBT"));
    }
}

// Holds what a case keeps held while the upgrade runs.
using Held = std::shared_ptr<void>;

OldServerDb SampleOf(const std::string& version, const std::function<void(OldServerDb&)>& change) {
    // The change works on a newly built sample, so damage made for one case cannot show up in
    // another.
    OldServerDb db = ServerDbUpgradeTestSample(version);
    change(db);
    return db;
}

// A folder whose own path fits in PATH_MAX but no folder made in it does.
std::string FolderAtThePathLimit(const std::string& under) {
    // With a PATH_MAX of 4096 the path ends at 4089 or 4090 characters, which leaves room for only
    // five or six more, slash included. Parts of at most 200 characters stay below the usual 255
    // limit for one name.
    constexpr size_t kLength = PATH_MAX - 6;
    std::string path = under + "tmp";
    while (path.size() + 1 < kLength) {
        path += "/" + std::string(std::min<size_t>(200, kLength - path.size() - 1), 'd');
    }
    fs::create_directories(path);
    return path;
}

// One row for each way an upgrade can fail, with the code PerformUpgrade must return. Every row
// starts from a valid old database and spoils one thing, so the code can be traced to that cause.
TEST_F(ServerDbUpgradeTest, ResultCodesOfTheOldDirectory) {
    struct Case {
        const char* label;
        // Fills the directory and returns whatever must stay alive during the upgrade, or null
        // when nothing has to.
        std::function<Held(const std::string&)> prepare;
        int32_t code;
    };
    auto write = [](std::function<void(OldServerDb&)> change) {
        // The change is captured by value because the returned function runs later, in the loop,
        // when the argument of write is long gone.
        return [change](const std::string& dir) -> Held {
            nb_legacy_fixture::WriteOldServerDb(dir, SampleOf("6.0", change));
            return nullptr;
        };
    };
    const std::vector<Case> cases = {
        {"no OWNERLCK", write([](OldServerDb& db) { db.missingTables = {"OWNERLCK"}; }), 3},
        {"a table missing", write([](OldServerDb& db) { db.missingTables = {"MAILRECP"}; }), 5},
        {"a corrupt data header",
         [](const std::string& dir) -> Held {
             nb_legacy_fixture::WriteOldServerDb(dir, ServerDbUpgradeTestSample("6.0"));
             // The file exists but its header is overwritten, so opening the old tables fails with
             // 5. Damage in a single row, as in a later case, is met only while copying and gives
             // 9.
             nb_legacy_fixture::WriteFile(dir + "MSGLOG.NBT", std::string(64, '\x01'));
             return nullptr;
         },
         5},
        {"held by a running server",
         [](const std::string& dir) -> Held {
             nb_legacy_fixture::WriteOldServerDb(dir, ServerDbUpgradeTestSample("6.0"));
             auto running = std::make_shared<CCbDbConnection>();
             // The same kind of open that FindAndLockServerDb makes for its session, so that one
             // fails and, with the log file present, the result is 6.
             EXPECT_TRUE(running->Initialize(dir.c_str(), false));
             return running;
         },
         6},
        {"OWNERLCK damaged",
         [](const std::string& dir) -> Held {
             nb_legacy_fixture::WriteOldServerDb(dir, ServerDbUpgradeTestSample("6.0"));
             // The file is still found by name, which rules out 3; it is opening it as a table
             // that fails.
             nb_legacy_fixture::WriteFile(dir + "OWNERLCK.NBT", std::string(40, '\x7f'));
             return nullptr;
         },
         7},
        // Names that differ in case are read through links in a temporary
        // folder; when none can be made the old tables cannot be read.
        {"a lower-case table name and no temporary folder",
         [](const std::string& dir) -> Held {
             nb_legacy_fixture::WriteOldServerDb(dir, ServerDbUpgradeTestSample("6.0"));
             fs::rename(dir + "MSGLOG.NBT", dir + "msglog.nbt");
             // TMPDIR points at a folder in which nothing more can be created. The links are
             // needed as soon as the lock table is read, so the upgrade stops with 4 before the
             // version is known.
             return std::make_shared<NBScopedEnv>("TMPDIR", FolderAtThePathLimit(dir));
         },
         4},
        {"current already", write([](OldServerDb& db) { db.version = "7.0"; }), 8},
        {"a damaged MSGLOG row",
         write([](OldServerDb& db) { db.log[2].raw[1] = std::string(8, '\x7f'); }), 9},
        {"no SERVUSER.NBI", write([](OldServerDb& db) { db.missingIndexes = {"SERVUSER"}; }), 9},
        {"no backup folder free",
         [](const std::string& dir) -> Held {
             nb_legacy_fixture::WriteOldServerDb(dir, ServerDbUpgradeTestSample("6.0"));
             fs::create_directories(dir + "old");
             // "old" and "old1" to "old99" are all the names tried for a backup, so with these 100
             // taken the upgrade ends with 10 at its last step.
             for (int i = 1; i <= 99; ++i) {
                 fs::create_directories(dir + "old" + std::to_string(i));
             }
             return nullptr;
         },
         10},
        {"unknown version", write([](OldServerDb& db) { db.version = "9.9"; }), 11},
        {"version 2.0g written as 6.0's neighbour",
         write([](OldServerDb& db) { db.version = "2.0"; }), 11},
        {"no temp folder free",
         [](const std::string& dir) -> Held {
             nb_legacy_fixture::WriteOldServerDb(dir, ServerDbUpgradeTestSample("6.0"));
             fs::create_directories(dir + "temp");
             // The temporary folder follows the same numbering, but it is needed before anything
             // is built, so the result is 1.
             for (int i = 1; i <= 99; ++i) {
                 fs::create_directories(dir + "temp" + std::to_string(i));
             }
             return nullptr;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(m_strDir);
        fs::create_directories(m_strDir);
        {
            // The inner block lets go of the held connection or environment setting before the
            // checks and before the next case clears the directory.
            Held held = c.prepare(m_strDir);
            EXPECT_EQ(Upgrade(), c.code);
        }
        // A failed upgrade leaves the old tables where they were.
        if (c.code != 3 && c.code != 10) {
            EXPECT_TRUE(fs::exists(m_strDir + "NBDBS.NBT"));
        }
    }
    // HasLine searches the whole captured log, so the messages of all the cases can be checked
    // together after the loop.
    EXPECT_TRUE(HasLine("2 The server database directory does not have an OwnershipLock table."));
    EXPECT_TRUE(
        HasLine("2 Server DB conversion is unable to access the current log file because "
                "it is in use."));
    EXPECT_TRUE(
        HasLine("2 The Server DB conversion process can not initialize the OwnershipLock table."));
    EXPECT_TRUE(HasLine("2 The Server DB appears to have already been upgraded!"));
    EXPECT_TRUE(HasLine("2 The Server DB conversion process has encountered an unknown version!"));
    EXPECT_TRUE(HasLine("2 Unable to read a log message during table upgrade."));
    EXPECT_TRUE(HasLine("2 Unable to copy the following file during an upgrade: SERVUSER.NBI"));
}

TEST_F(ServerDbUpgradeTest, AnUnreadableLogRowKeepsTheRowsBeforeItInTheNewDatabase) {
    // Only the third log row is damaged, so the reader has already passed "first" when it fails.
    nb_legacy_fixture::WriteOldServerDb(m_strDir, SampleOf("6.0", [](OldServerDb& db) {
                                            db.log[2].raw[1] = std::string(8, '\x7f');
                                        }));
    ASSERT_EQ(Upgrade(), 9);
    // The new database stays in its temporary folder; "first" was written
    // outside the rolled-back transaction, "second" never.
    std::ifstream in(m_strDir + "temp/MSGLOG.NBT", std::ios::binary);
    // The table is searched as raw bytes, which needs no working database: this one was never
    // completed or moved into place.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("first"), std::string::npos);
    EXPECT_EQ(bytes.find("second"), std::string::npos);
    EXPECT_TRUE(fs::exists(m_strDir + "MSGLOG.NBT"));
    // The backup folder belongs to the final move, which a failed copy never reaches.
    EXPECT_FALSE(fs::exists(m_strDir + "old"));
}

}  // namespace
