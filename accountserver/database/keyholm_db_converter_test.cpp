// The account database converter on real native directories: a conversion
// read from the running database, the destination's old files, the checks
// on the destination, the file swap undone half-way, a stop between steps,
// and the start-up upgrade's result codes.

#include "accountserver/database/keyholm_db_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/database/kh_location_test_support.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/database/qt_kh_tables.h"
#include "accountserver/database/ver_independent_keyholm_db.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/log_test_support.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/keyholm10b/keyholm10b_db.h"
#include "tests/support/kh_db_dump.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace keyholm_db_converter_test {

namespace fs = std::filesystem;

using nb_kh_db_dump::Dump;
using nb_kh_db_dump::NewUser;

// Turns the text gathered in the sink into bare messages, so that tests can compare whole lines
// without knowing the time in the stamp.
std::vector<std::string> Lines(CHVUpgradeConvertWorkerThread& sink) {
    int32_t code = 0;
    CNBString text;
    sink.GetStatus(code, text, true);
    std::vector<std::string> lines;
    std::istringstream in(text.GetText());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            // getline splits at the newline only, so a line ended by "\r\n" still carries its
            // '\r'; left there, it would make every exact comparison fail.
            line.pop_back();
        }
        // Each line starts with its "[time] " stamp.
        const auto close = line.find("] ");
        // The 2 skips the bracket and the blank: in "[10:15] Done" the bracket is at 6 and the
        // message starts at 8. Only the first "] " counts, so brackets within the message survive,
        // and a line without a stamp is kept whole.
        lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return lines;
}

// Matches a complete line, not a part of one, and says nothing about order or about how often the
// line occurs.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The running server's database on <root>/KeyholmServDb/, seeded with a
// deleted user, a deleted log row and LDAP servers; open for the test.
class KeyholmDbConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_host.m_bConverting = true;
        // The database is opened with the root folder, while its files lie in the KeyholmServDb
        // folder below it; LiveDir() has to name that same folder.
        ASSERT_TRUE(m_live.OpenServerDatabase(kConnectionTypeNative,
                                              CNBString(m_folder.Root().c_str()), true));
        auto kept = NewUser("alee", 2);
        ASSERT_GT(m_live.SaveUserRecord(kept.get(), true), 0);
        auto gone = NewUser("blee", 1);
        // A positive result is the new user's record id, which the delete below needs; zero or
        // less counts as a failed save.
        const int32_t goneId = m_live.SaveUserRecord(gone.get(), true);
        ASSERT_GT(goneId, 0);
        // Deleting marks the user and keeps the row: Dump still shows "deleted 1", and the
        // PostgreSQL test counts this user among its 4 rows. A conversion therefore has to carry
        // deleted users too.
        ASSERT_TRUE(m_live.DeleteUserRecord(goneId, CHVDateTime(CHVBaseDateTime::kKindNow)));
        auto third = NewUser("clee", 0);
        ASSERT_GT(m_live.SaveUserRecord(third.get(), true), 0);

        CKHDbOptions options;
        options.SetCommPassword("shared");
        options.GetPasswordOptions().m_nMinLength = 8;
        ASSERT_TRUE(m_live.SaveNBDbOptions(options, true));

        ASSERT_TRUE(nb_kh_db_dump::SeedLogAndLdapServers(m_live));
    }
    void TearDown() override {
        m_live.Close();
        m_live.CleanupForConversionUpgradeMove();
    }

    // Ends in a slash because callers append names directly, as in live + "inner/"; one of the
    // refused destinations is this path with the slash cut off.
    std::string LiveDir() const { return m_folder.Root() + "/KeyholmServDb/"; }
    std::unique_ptr<CServerDbLocation> LiveLocation() const {
        return NBKHNativeLocation(LiveDir());
    }

    int32_t ConvertLive(const std::string& destination, CHVUpgradeConvertWorkerThread* sink) {
        return ConvertLive(destination, nullptr, sink);
    }
    // To the relational location when one is given.
    int32_t ConvertLive(const std::string& destination, const CServerDbLocation* relational,
                        CHVUpgradeConvertWorkerThread* sink) {
        // Each call uses a new converter, so a test that converts twice shows what the folders on
        // disk do to the second run, not what the first converter remembered.
        CKeyholmDbConverter converter(m_host);
        // Required here because m_live already holds the source directory. Without it the
        // converter would try to open that directory itself and answer 4.
        converter.SetLiveSource(&m_live, &m_lockState);
        // The locations are temporaries that live until the end of this full expression, so the
        // references stay valid for the whole call but not after it. When a relational location is
        // given, the destination string is not used.
        return converter.ConvertServerDb(
            *LiveLocation(), relational != nullptr ? *relational : *NBKHNativeLocation(destination),
            sink);
    }

    // Opens the directory as a database of its own, so nobody else may hold it at that moment, and
    // lets go of it before returning so that the caller can convert into it or open it again.
    std::string DumpOf(const std::string& directory) {
        CKeyholmDB copy(m_host);
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(copy.Initialize(*NBKHNativeLocation(directory), true, true)) << directory;
        std::string text = Dump(copy);
        copy.Close();
        copy.CleanupForConversionUpgradeMove();
        return text;
    }

    // The order of these members matters: m_live is built with a reference to m_host, and
    // destruction in reverse order takes the database down before its host and its folder.
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    CKeyholmDB m_live{m_host};
    CKHDbCacheLockState m_lockState;
};

TEST_F(KeyholmDbConverterTest, TheRunningDatabaseIsCopiedWhileItStaysOpen) {
    const std::string before = Dump(m_live);
    // Checks the seed before relying on it: the dump shows the deleted user and leaves out the
    // removed log entry. Comparing dumps later thus also proves that the deleted mark crossed
    // over.
    ASSERT_NE(before.find("deleted 1"), std::string::npos);
    ASSERT_EQ(before.find("removed entry"), std::string::npos);
    const std::string destination = m_folder.Root() + "/copy/";
    CHVUpgradeConvertWorkerThread sink;
    ASSERT_EQ(ConvertLive(destination, &sink), 0);

    const std::vector<std::string> lines = Lines(sink);
    for (const char* line :
         {"Starting keyholm database conversion.",
          "Finished creating native database directories and files",
          "Conversion databases open, beginning data transfer.",
          "Starting transfer of keyholm users.", "Finished transfer of keyholm users.",
          "Finished transfer of keyholm database options.", "Finished transfer of message log.",
          "Finished transfer of LDAP servers.",
          "Finished moving native database directories and files",
          "The keyholm database conversion is nearly finished."}) {
        EXPECT_TRUE(Has(lines, line)) << line;
    }
    // The build folder went; the empty "old" folder of the swap stays.
    EXPECT_FALSE(fs::exists(destination + "temp"));
    EXPECT_TRUE(fs::is_directory(destination + "old"));
    // Opening the copy also shows that the converter has let go of the destination by the time it
    // returns.
    EXPECT_EQ(DumpOf(destination), before);
    // The running database goes on serving.
    EXPECT_EQ(Dump(m_live), before);
}

TEST_F(KeyholmDbConverterTest, WithoutTheRunningObjectItsDirectoryCannotBeOpenedAgain) {
    CKeyholmDbConverter converter(m_host);
    // m_live still holds this directory, and no live source was set, so the converter has to open
    // it as an ordinary input. That fails while the databases are being initialised, hence 4 and
    // not 1.
    EXPECT_EQ(converter.ConvertServerDb(*LiveLocation(),
                                        *NBKHNativeLocation(m_folder.Root() + "/copy/"), nullptr),
              4);
}

TEST_F(KeyholmDbConverterTest, ADatabaseAlreadyInTheDestinationMovesToOldThenOld1) {
    const std::string destination = m_folder.Root() + "/dest/";
    fs::create_directories(destination);
    {
        // The block ends the builder's life before DumpOf opens the same directory.
        CKHServerDbBuilder builder(false, "earlier");
        ASSERT_TRUE(builder.BuildCodeBaseServerDbInDirectory(destination.c_str()));
    }
    // Taken before the conversion, because the files leave this folder during the swap; the same
    // content is expected under "old/" afterwards.
    const std::string earlier = DumpOf(destination);
    ASSERT_EQ(ConvertLive(destination, nullptr), 0);
    EXPECT_TRUE(fs::exists(destination + "old/KHUSER.NBT"));
    // The lock table moves along with the data tables, so the old folder remains a complete
    // database that can be opened, as the next line does.
    EXPECT_TRUE(fs::exists(destination + "old/OWNERLCK.NBT"));
    EXPECT_EQ(DumpOf(destination + "old/"), earlier);

    // The destination now holds the first copy and "old" is taken, so this run puts that first
    // copy in "old1" and the second copy in its place.
    ASSERT_EQ(ConvertLive(destination, nullptr), 0);
    EXPECT_TRUE(fs::exists(destination + "old1/KHUSER.NBT"));
    EXPECT_EQ(DumpOf(destination), Dump(m_live));
}

TEST_F(KeyholmDbConverterTest, DestinationsThatAreNotAbsoluteOrLieInTheLiveDirectoryAreRefused) {
    // The folder has to exist for the cases with "/other/": realpath resolves only what is there.
    // "/missing/new" is refused because neither it nor its parent exists, while "/other/./new"
    // passes on its parent alone.
    fs::create_directories(m_folder.Root() + "/other");
    const std::string live = LiveDir();
    // The normalized field is read for accepted cases only. It is written with the folder's
    // unresolved root, which the loop replaces before comparing.
    struct Case {
        std::string destination;
        bool accepted;
        std::string normalized;
    } cases[] = {
        {"relative/dir", false, ""},
        {"", false, ""},
        {live, false, ""},
        {live.substr(0, live.size() - 1), false, ""},
        {live + "inner/", false, ""},
        {m_folder.Root() + "/other/../KeyholmServDb", false, ""},
        {live + "..//KeyholmServDbCopy/", true, m_folder.Root() + "/KeyholmServDbCopy/"},
        {m_folder.Root() + "/other/./new", true, m_folder.Root() + "/other/new/"},
        {m_folder.Root() + "/missing/new", false, ""},
    };
    // The accepted sibling KeyholmServDbCopy begins with the same letters as the live folder
    // KeyholmServDb. It guards against a plain text prefix test: "inside" has to mean below the
    // folder, with the slash taken into account. The "/other/../KeyholmServDb" case guards the
    // opposite, a live path in disguise.
    for (const Case& c : cases) {
        CNBString normalized;
        CNBString message;
        const bool accepted = CKeyholmDbConverter::CheckNativeDestination(
            CNBString(c.destination.c_str()), CNBString(live.c_str()), normalized, message);
        EXPECT_EQ(accepted, c.accepted) << c.destination;
        if (accepted) {
            char resolved[PATH_MAX];
            // The temporary root may itself be reached through a symbolic link, and the normalised
            // path has such links resolved. The expected path therefore gets the resolved root.
            ASSERT_NE(::realpath(m_folder.Root().c_str(), resolved), nullptr);
            std::string expected = c.normalized;
            // Swaps only the leading root: with root "/tmp/x" resolving to "/private/tmp/x",
            // "/tmp/x/other/new/" becomes "/private/tmp/x/other/new/".
            expected.replace(0, m_folder.Root().size(), resolved);
            EXPECT_EQ(std::string(normalized.GetText()), expected);
        } else {
            EXPECT_FALSE(message.IsEmpty()) << c.destination;
        }
    }
    // The conversion itself refuses the live directory and writes nothing.
    EXPECT_EQ(ConvertLive(live + "inner/", nullptr), 1);
    EXPECT_FALSE(fs::exists(live + "inner"));
    EXPECT_FALSE(fs::exists(live + "temp"));
}

// Fails the move of one file, counted over the whole swap.
class CFailingMoveConverter : public CKeyholmDbConverter {
public:
    // failAt counts from 1; with 0 no move would be made to fail.
    CFailingMoveConverter(CKHDbHost& host, int failAt)
        : CKeyholmDbConverter(host), m_nFailAt(failAt) {}

protected:
    bool MoveOneDatabaseFile(const char* name, const CNBString& from,
                             const CNBString& to) override {
        // The counter rises before the comparison, and equality makes exactly one call fail. Later
        // calls pass through to the real move, so this override does not block the moves back that
        // undo the swap.
        if (++m_nMoves == m_nFailAt) {
            // Answers false without touching the file, so the file that "fails" is still in the
            // folder it came from.
            return false;
        }
        return CKeyholmDbConverter::MoveOneDatabaseFile(name, from, to);
    }

private:
    int m_nFailAt;
    // Never reset, so it runs on through both phases of a swap; a converter can serve only one
    // failure case.
    int m_nMoves = 0;
};

// Leaves out subfolders such as "old", which a swap may create, and sorts the names because a
// directory is listed in no fixed order. Two results can then be compared directly.
std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(KeyholmDbConverterTest, ASwapThatFailsHalfWayPutsTheDirectorysOwnFilesBack) {
    const std::string current = m_folder.Root() + "/current/";
    const std::string fresh = m_folder.Root() + "/fresh/";
    // 23 files each way: the 5th of the first phase, the 10th of the second.
    for (int failAt : {5, CKeyholmDbConverter::kDatabaseFileCount + 10}) {
        SCOPED_TRACE(failAt);
        // The previous case leaves its files behind, so both folders are rebuilt; remove_all
        // accepts a folder that does not exist yet.
        fs::remove_all(current);
        fs::remove_all(fresh);
        fs::create_directories(current);
        fs::create_directories(fresh);
        {
            CKHServerDbBuilder builder(false, "mine");
            ASSERT_TRUE(builder.BuildCodeBaseServerDbInDirectory(current.c_str()));
            CKHServerDbBuilder other(false, "theirs");
            ASSERT_TRUE(other.BuildCodeBaseServerDbInDirectory(fresh.c_str()));
        }
        const std::string mine = DumpOf(current);
        // Listed after the dump, so a file that merely opening the database might leave behind
        // would be in this list as well and not look like a trace of the swap.
        const std::vector<std::string> files = FilesIn(current);
        nb_log_test::LogCapture log;
        // A new converter starts the count at zero. With 33, the first 23 calls empty the current
        // folder and the 10th of the second phase fails, so files of both databases have to go
        // back.
        CFailingMoveConverter converter(m_host, failAt);
        EXPECT_EQ(converter.SwapInNewFiles(CNBString(current.c_str()), CNBString(fresh.c_str())),
                  1);
        EXPECT_EQ(FilesIn(current), files);
        // Both databases consist of files with the same names, so the list above cannot tell whose
        // files they are; the content has to be compared too.
        EXPECT_EQ(DumpOf(current), mine);
        EXPECT_FALSE(FilesIn(fresh).empty());  // the new files wait where they were
        // The message names the phase that failed: 5 stops on the way from current to old, 33 on
        // the way from temp to current.
        const std::string expected =
            failAt == 5 ? "2 The Server DB conversion process was unable to move files from the "
                          "current to the old directory."
                        : "2 The Server DB conversion process was unable to move files from the "
                          "temp to the current directory.";
        const auto lines = log.Lines();
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), expected) != lines.end());
    }
}

// Asks the worker to stop once the users are across.
class CStoppingConverter : public CKeyholmDbConverter {
public:
    // Must be given the same sink that is passed to ConvertServerDb; a stop requested on another
    // one would not reach the conversion.
    CStoppingConverter(CKHDbHost& host, CHVUpgradeConvertWorkerThread& sink)
        : CKeyholmDbConverter(host), m_sink(sink) {}

protected:
    void PostStatus(const char* text, int32_t code) override {
        // The base goes first, so the line is already in the sink when the stop is requested and
        // the test can still find it there.
        CKeyholmDbConverter::PostStatus(text, code);
        // The std::string makes this a comparison of text; comparing the two pointers would say
        // nothing about the content.
        if (std::string(text) == "Finished transfer of keyholm users.") {
            m_sink.RequestCancel();
        }
    }

private:
    CHVUpgradeConvertWorkerThread& m_sink;
};

TEST_F(KeyholmDbConverterTest, AStopBetweenStepsRollsBackAndLeavesTheDestinationAlone) {
    const std::string destination = m_folder.Root() + "/dest/";
    CHVUpgradeConvertWorkerThread sink;
    CStoppingConverter converter(m_host, sink);
    converter.SetLiveSource(&m_live, &m_lockState);
    EXPECT_EQ(converter.ConvertServerDb(*LiveLocation(), *NBKHNativeLocation(destination), &sink),
              1);
    const std::vector<std::string> lines = Lines(sink);
    EXPECT_TRUE(Has(lines, "Finished transfer of keyholm users."));
    EXPECT_FALSE(Has(lines, "Starting transfer of keyholm database options."));
    // A stop is not reported as a failed step: the options step shows neither a start nor a
    // failure line, although the result is 1 as for a failure.
    EXPECT_FALSE(Has(lines, "Failed to transfer keyholm database options."));
    EXPECT_FALSE(Has(lines, "Starting to move native database directories and files"));
    // Nothing was swapped in; the build folder stays with no users in it.
    EXPECT_FALSE(fs::exists(destination + "KHUSER.NBT"));
    // Unlike a finished conversion, a stopped one leaves its build folder, which lets the test
    // look at what the rollback left in it.
    ASSERT_TRUE(fs::exists(destination + "temp/KHUSER.NBT"));
    CKeyholmDB built(m_host);
    ASSERT_TRUE(built.Initialize(*NBKHNativeLocation(destination + "temp/"), true, true));
    CHVUserList users;
    ASSERT_TRUE(built.ReadAllUsersIntoUserList(&users));
    // The users step had reported that it was finished, so a count of 0 can only come from undoing
    // the whole transfer, not from stopping before the users were written.
    EXPECT_EQ(users.GetCount(), 0u);
    built.Close();
    built.CleanupForConversionUpgradeMove();
}

TEST_F(KeyholmDbConverterTest, WithEveryBuildFolderNameTakenTheConversionFails) {
    const std::string destination = m_folder.Root() + "/full/";
    fs::create_directories(destination + "temp");
    // Together with plain "temp" this takes 100 names, "temp" and "temp1" to "temp99", after which
    // the converter gives up instead of counting on.
    for (int i = 1; i <= 99; ++i) {
        fs::create_directories(destination + "temp" + std::to_string(i));
    }
    nb_log_test::LogCapture log;
    CHVUpgradeConvertWorkerThread sink;
    EXPECT_EQ(ConvertLive(destination, &sink), 1);
    const auto lines = log.Lines();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                          "2 Unable to create a temp directory:\r\n\t") != lines.end());
    EXPECT_TRUE(Has(Lines(sink), "Failed to create native database directories and files"));
}

// ---- Native and PostgreSQL ----

class KeyholmDbConverterPgTest : public KeyholmDbConverterTest {
protected:
    void SetUp() override {
        // The base opens and seeds the running database, which the PostgreSQL tests use as their
        // source.
        KeyholmDbConverterTest::SetUp();
        ASSERT_TRUE(m_pg.Ok()) << m_pg.Error();
        // The tables as the administration program creates them there.
        CKHServerDbBuilder builder(false);
        builder.SetLocation(*NBKHPgLocation(m_pg));
        CNBString messages;
        // The part after << is evaluated only when the build fails. The comma operator then fills
        // messages before GetText reads it.
        ASSERT_TRUE(builder.BuildServerDb())
            << (builder.GetMessages(messages, nullptr, nullptr), messages.GetText());
    }
    // A server of another identity opens and claims it: nobody holds it.
    bool AnotherServerCanClaim() {
        // The identity differs from the fixture's host, so a claim left behind by the converter
        // would make the Initialize below fail.
        NBKHTestDbHost other("{99999999-2222-4333-8444-555555555555}");
        CKeyholmDB db(other);
        const bool claimed = db.Initialize(*NBKHPgLocation(m_pg), true, true);
        // Runs whether or not the claim succeeded, so this database is closed before the test goes
        // on to use the same tables.
        db.Close();
        db.CleanupForConversionUpgradeMove();
        return claimed;
    }

    NBPgTestDatabase m_pg;
};

TEST_F(KeyholmDbConverterPgTest, NativeToPostgreSQLAndBackCarriesEverything) {
    const std::string before = Dump(m_live);
    CHVUpgradeConvertWorkerThread sink;
    // The empty string is only a placeholder, as the relational location decides. The temporary
    // that owns the location lives until the call has returned.
    ASSERT_EQ(ConvertLive("", NBKHPgLocation(m_pg).get(), &sink), 0);
    EXPECT_TRUE(Has(Lines(sink), "The keyholm database conversion is nearly finished."));
    // The built-in administrator and the three users, the deleted one too.
    EXPECT_EQ(m_pg.Query("SELECT COUNT(*) FROM KHUSER"), "4");
    // The copy is not claimed: the server that switches to it claims it.
    EXPECT_TRUE(AnotherServerCanClaim());

    const std::string back = m_folder.Root() + "/back/";
    // No live source is set: this time the source is the PostgreSQL copy, which nobody holds, so
    // the converter can open it as its input.
    CKeyholmDbConverter converter(m_host);
    ASSERT_EQ(converter.ConvertServerDb(*NBKHPgLocation(m_pg), *NBKHNativeLocation(back), &sink),
              0);
    // Compares after two crossings, so anything that either direction drops or changes in the dump
    // shows up here, for instance the deleted mark of "blee".
    EXPECT_EQ(DumpOf(back), before);
}

TEST_F(KeyholmDbConverterPgTest, AStoppedTransferRollsBackAndStillResetsTheServerId) {
    CHVUpgradeConvertWorkerThread sink;
    CStoppingConverter converter(m_host, sink);
    converter.SetLiveSource(&m_live, &m_lockState);
    // Read before the conversion and ordered by idRecord, because SQL promises no row order
    // otherwise and the two results are compared as text.
    const std::string users = m_pg.Query("SELECT LoginName FROM KHUSER ORDER BY idRecord");
    EXPECT_EQ(converter.ConvertServerDb(*LiveLocation(), *NBKHPgLocation(m_pg), &sink), 1);
    EXPECT_EQ(m_pg.Query("SELECT LoginName FROM KHUSER ORDER BY idRecord"), users);
    // The rollback must not bring back the converter's claim: giving up the server id has to take
    // effect even though the transferred rows are undone.
    EXPECT_TRUE(AnotherServerCanClaim());
}

// ---- The start-up upgrade's reading of the old directory ----

TEST(KeyholmDbUpgradeCodesTest, TheOldDirectoryGivesTheResultCodes) {
    NBKHTestDbHost host;
    // The write function fills an empty folder with the old database; a null line marks the case
    // that is expected to succeed and to hand over an upgrade source.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        int32_t code;
        const char* line;
    } cases[] = {
        {"no OWNERLCK", [](const std::string&) {}, 3,
         "2 The server database directory does not have an OwnershipLock table."},
        {"current version",
         [](const std::string& dir) {
             CKHServerDbBuilder builder(false);
             ASSERT_TRUE(builder.BuildCodeBaseServerDbInDirectory(dir.c_str()));
         },
         8, "2 The Server DB appears to have already been converted!"},
        {"unknown version",
         [](const std::string& dir) {
             nb_keyholm10b_fixture::Keyholm10bDb db;
             // Neither the upgradable "1.0b" nor the current "2.0a", so the version is read
             // correctly and then refused with 11.
             db.version = "1.0c";
             nb_keyholm10b_fixture::WriteKeyholm10bDb(dir, db);
         },
         11, "2 The Server DB conversion process has encountered an unknown version!"},
        {"1.0b",
         [](const std::string& dir) {
             nb_keyholm10b_fixture::WriteKeyholm10bDb(dir, nb_keyholm10b_fixture::Keyholm10bDb{});
         },
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so files written for one version cannot decide the result
        // of the next.
        NBTempFolder folder;
        const std::string dir = folder.Root() + "/";
        c.write(dir);
        nb_log_test::LogCapture log;
        CKeyholmDbConverter converter(host);
        EXPECT_EQ(converter.FindAndLockServerDb(CNBString(dir.c_str())), c.code);
        if (c.line != nullptr) {
            const auto lines = log.Lines();
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.line) != lines.end());
            // A refused directory leaves no half-opened source behind; callers may use the pointer
            // only after a result of 0.
            EXPECT_EQ(converter.GetUpgradeSource(), nullptr);
        } else {
            ASSERT_NE(converter.GetUpgradeSource(), nullptr);
            EXPECT_TRUE(converter.GetUpgradeSource()->IsInitialized());
        }
    }
}

TEST(KeyholmDbUpgradeCodesTest, ADatabaseHeldByARunningServerGives6AndTheCurrentOneGives8) {
    NBTempFolder folder;
    NBKHTestDbHost host;
    CKeyholmDB running(host);
    ASSERT_TRUE(
        running.OpenServerDatabase(kConnectionTypeNative, CNBString(folder.Root().c_str()), true));
    const std::string dir = folder.Root() + "/KeyholmServDb/";
    {
        nb_log_test::LogCapture log;
        CKeyholmDbConverter converter(host);
        // The directory is of the current version, yet the answer is 6 and not 8: being held by
        // another program is found out first.
        EXPECT_EQ(converter.PerformUpgrade(CNBString(dir.c_str())), 6);
        const auto lines = log.Lines();
        EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                              "2 Server DB conversion is unable to access the current log file "
                              "because it is in use.") != lines.end());
    }
    running.Close();
    running.CleanupForConversionUpgradeMove();
    // Once let go, the same directory is current and nothing changes.
    const auto files = FilesIn(dir);
    CKeyholmDbConverter converter(host);
    EXPECT_EQ(converter.PerformUpgrade(CNBString(dir.c_str())), 8);
    EXPECT_EQ(FilesIn(dir), files);
    EXPECT_FALSE(fs::exists(dir + "temp"));
}

TEST(KeyholmDbUpgradeCodesTest, A10bDatabaseIsUpgradedInPlaceAndKeepsItsFilesInOld) {
    NBTempFolder folder;
    NBKHTestDbHost host;
    host.m_bConverting = true;
    const std::string dir = folder.Root() + "/";
    nb_keyholm10b_fixture::Keyholm10bDb old;
    // The only user has record id 2, not 1, so an upgrade that numbers the users afresh would be
    // noticed below.
    old.users.push_back(nb_keyholm10b_fixture::UserRow({2, "Jane", "Doe", "jane", "pw"}));
    nb_keyholm10b_fixture::WriteKeyholm10bDb(dir, old);
    CKeyholmDbConverter converter(host);
    ASSERT_EQ(converter.PerformUpgrade(CNBString(dir.c_str())), 0);
    EXPECT_TRUE(fs::exists(dir + "old/KHUSER.NBT"));
    EXPECT_FALSE(fs::exists(dir + "temp"));
    CKeyholmDB upgraded(host);
    // The converter still exists at this point, so opening the directory also shows that
    // PerformUpgrade let go of the new database before it returned.
    ASSERT_TRUE(upgraded.Initialize(*NBKHNativeLocation(dir), true, true));
    CHVUserList users;
    ASSERT_TRUE(upgraded.ReadAllUsersIntoUserList(&users));
    // ASSERT, because the lines below dereference the user at position 1; positions in this list
    // count from 1.
    ASSERT_EQ(users.GetCount(), 1u);
    EXPECT_EQ(users.GetUserAt(1)->GetRecordID(), 2);
    EXPECT_EQ(users.GetUserAt(1)->GetLoginName(), "jane");
    upgraded.Close();
    upgraded.CleanupForConversionUpgradeMove();
}

}  // namespace keyholm_db_converter_test
