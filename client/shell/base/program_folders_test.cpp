/*
 * Checks both folders against the real file system: the module folder by finding the test
 * executable in it, the temporary one by its mode bits.
 */
#include "client/shell/base/program_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace nb_program_folders_test {

TEST(ProgramFolders, TheModuleFolderHoldsThisProgramAndTheTempFolderIsPrivateAndKept) {
    const std::string module = NBGetModuleFolder();
    ASSERT_EQ(module.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(module + "nimbra_client_shell_base_tests"));

    const std::string temp = NBGetPrivateTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    struct stat info {};
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A second call returns the folder the first one made, not a new one.
    EXPECT_EQ(NBGetPrivateTempFolder(), temp);
}

}  // namespace nb_program_folders_test
