// The issue server's temporary folder for received files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/log_test_support.h"
#include "server/app/nb_server_app.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ServerTempFolderTest, TheFolderIsMadePrivateAndEmptiedAtStart) {
    NBTempFolder home;
    const std::string folder = home.Root() + "/tmp";
    // A nested directory and a plain file are both left behind, so the emptying has to be
    // recursive to pass.
    fs::create_directories(folder + "/left/over");
    std::ofstream(folder + "/NBf00000001.tmp") << "an upload of the last run";
    // Opened to everyone first, so the 0700 check below shows that an existing folder is tightened
    // too, not just a newly made one.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);

    EXPECT_EQ(CNBServerApp::PrepareTempFolder(home.Root()), folder);
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(folder));

    // Made when missing.
    NBTempFolder fresh;
    EXPECT_EQ(CNBServerApp::PrepareTempFolder(fresh.Root()), fresh.Root() + "/tmp");
    EXPECT_TRUE(fs::is_directory(fresh.Root() + "/tmp"));
}

TEST(ServerTempFolderTest, AFolderThatCannotBeMadeIsLoggedAndNotUsed) {
    NBTempFolder home;
    // A regular file of that name keeps the directory from being made.
    std::ofstream(home.Root() + "/tmp") << "a file in the folder's place";
    nb_log_test::LogCapture log;
    EXPECT_EQ(CNBServerApp::PrepareTempFolder(home.Root()), "");
    // Counted before the call with an empty home, so it covers the first failure alone.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(CNBServerApp::PrepareTempFolder(""), "");
}

}  // namespace
