/*
 * Runs the folder and move helpers on real temporary folders and checks the returned value, what
 * is on disk afterwards and what was logged. Log lines are compared with their leading kind
 * number, so a changed severity fails a test just as changed wording does.
 */
#include "serverbase/database/database_files.h"

#include <gtest/gtest.h>

#include <string>

#include "common/log_hook.h"
#include "common/log_test_support.h"
#include "common/nb_string.h"
#include "tests/support/temp_folder.h"

namespace {

// False when the folder already exists, so the assertions around it also catch a name set up
// twice.
bool MakeDir(const std::string& path) {
    return std::filesystem::create_directory(path);
}

TEST(CreateUniqueNumberedFolder, TakesTheFirstFreeNumber) {
    NBTempFolder folder;
    ASSERT_TRUE(MakeDir(folder.Path("temp")));
    ASSERT_TRUE(MakeDir(folder.Path("temp1")));
    CNBString path;
    // Both with and without the parent's trailing separator.
    ASSERT_TRUE(CreateUniqueNumberedFolder(folder.Root().c_str(), "temp", path));
    // With temp and temp1 taken, temp2 comes out. That folder then blocks its own name, so the
    // next call gives temp3.
    EXPECT_EQ(std::string(path.GetText()), folder.Path("temp2"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("temp2")));
    ASSERT_TRUE(CreateUniqueNumberedFolder((folder.Root() + "/").c_str(), "temp", path));
    EXPECT_EQ(std::string(path.GetText()), folder.Path("temp3"));
}

TEST(CreateUniqueNumberedFolder, AllHundredTakenGivesFalseAndNoPath) {
    NBTempFolder folder;
    ASSERT_TRUE(MakeDir(folder.Path("db")));
    // Numbers 1 to 99 and the bare name make 100 folders, as many as the search tries.
    for (int n = 1; n < 100; ++n) {
        ASSERT_TRUE(MakeDir(folder.Path("db" + std::to_string(n))));
    }
    // Starts filled to show that an exhausted search clears the caller's string.
    CNBString path("stale");
    EXPECT_FALSE(CreateUniqueNumberedFolder(folder.Root().c_str(), "db", path));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("db100")));
}

TEST(CreateUniqueNumberedFolder, MissingParentIsNotCreatedAndWarns) {
    NBTempFolder folder;
    nb_log_test::LogCapture log;
    CNBString path;
    EXPECT_FALSE(CreateUniqueNumberedFolder(folder.Path("absent").c_str(), "temp", path));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("absent")));
    // Without a parent the very first candidate looks free and is tried. Its failure ends the
    // search, so one line is logged and not a hundred.
    ASSERT_EQ(log.Lines().size(), 1u);
    // Searching backwards from position 0 is a prefix test: the line must begin with the warning's
    // number and a space.
    EXPECT_EQ(log.Lines()[0].rfind(std::to_string(kLogWarning) + " ", 0), 0u);
}

TEST(MoveDatabaseFile, MovesAndAnswersForMissingFiles) {
    NBTempFolder folder;
    ASSERT_TRUE(MakeDir(folder.Path("from")));
    ASSERT_TRUE(MakeDir(folder.Path("to")));
    WriteWholeFile(folder.Path("from/DEFECTS.NBT"), "rows");
    nb_log_test::LogCapture log;

    // Only the destination has a trailing separator, so both spellings of a folder are covered by
    // one move.
    EXPECT_TRUE(MoveDatabaseFile("DEFECTS.NBT", true, folder.Path("from").c_str(),
                                 (folder.Path("to") + "/").c_str()));
    EXPECT_EQ(ReadWholeFile(folder.Path("to/DEFECTS.NBT")), "rows");
    EXPECT_FALSE(PathExists(folder.Path("from/DEFECTS.NBT")));

    EXPECT_TRUE(MoveDatabaseFile("DEFECTS.FPT", false, folder.Path("from").c_str(),
                                 folder.Path("to").c_str()));
    // Neither the successful move nor the missing optional file may log anything.
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_FALSE(MoveDatabaseFile("DEFECTS.FPT", true, folder.Path("from").c_str(),
                                  folder.Path("to").c_str()));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::to_string(kLogUnusualActivity) +
                                  " Unable to move database file because it does not exist:\r\n\t" +
                                  folder.Path("from/DEFECTS.FPT"));
}

TEST(MoveDatabaseFile, ExistingSourceThatCannotMoveIsAnError) {
    NBTempFolder folder;
    ASSERT_TRUE(MakeDir(folder.Path("from")));
    WriteWholeFile(folder.Path("from/USERS.NBT"), "rows");
    nb_log_test::LogCapture log;
    // The destination folder is missing, so the rename fails with the source there.
    EXPECT_FALSE(MoveDatabaseFile("USERS.NBT", false, folder.Path("from").c_str(),
                                  folder.Path("gone").c_str()));
    EXPECT_TRUE(PathExists(folder.Path("from/USERS.NBT")));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::to_string(kLogError) + " Unable to move database file:\r\n\t" +
                                  folder.Path("from/USERS.NBT"));
}

TEST(MoveDatabaseFile, ANameThatLeavesItsFolderIsRefused) {
    NBTempFolder folder;
    ASSERT_TRUE(MakeDir(folder.Path("from")));
    ASSERT_TRUE(MakeDir(folder.Path("to")));
    ASSERT_TRUE(MakeDir(folder.Path("to/deep")));
    WriteWholeFile(folder.Path("USERS.NBT"), "rows");
    nb_log_test::LogCapture log;
    // Both ends exist: from/../USERS.NBT is the file written above, and to/deep/.. is the folder
    // to. A plain rename would therefore succeed, and only the check of the name can stop it.
    EXPECT_FALSE(MoveDatabaseFile("../USERS.NBT", true, folder.Path("from").c_str(),
                                  folder.Path("to/deep").c_str()));
    EXPECT_TRUE(PathExists(folder.Path("USERS.NBT")));
    EXPECT_FALSE(PathExists(folder.Path("to/USERS.NBT")));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{std::to_string(kLogError) +
                                       " Unable to move database file because its name leaves its "
                                       "folder:\r\n\t../USERS.NBT"});
}

TEST(LogDatabaseBuildMessageWithText, AppendsTheText) {
    nb_log_test::LogCapture log;
    LogDatabaseBuildMessageWithText(kLogWarning, "Unable to build table: ", "USERS", 5);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The error number 5 is handed on to the log call but does not show in the captured line.
    EXPECT_EQ(log.Lines()[0], std::to_string(kLogWarning) + " Unable to build table: USERS");
}

}  // namespace
