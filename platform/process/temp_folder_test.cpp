/*
 * Runs GetSystemTempFolder against a table of TMPDIR settings. One fresh folder supplies the
 * usable, missing, plain-file and read-only paths, and each rejected setting must fall back to
 * P_tmpdir.
 */
#include "platform/process/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

TEST(TempFolderTest, TakesTmpdirOnlyWhenItIsAWritableFolder) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string readOnly = folder.Path("read-only");
    ASSERT_EQ(::mkdir(readOnly.c_str(), 0555), 0);
    WriteWholeFile(folder.Path("file"), "x");
    // The fallback cases expect P_tmpdir itself; where it is not writable the function answers "."
    // instead.
    if (::access(P_tmpdir, W_OK) != 0) {
        GTEST_SKIP() << P_tmpdir << " is not writable here";
    }
    struct Case {
        const char* name;
        std::optional<std::string> tmpdir;
        std::string expected;
    };
    const Case cases[] = {
        {"writable folder", folder.Root(), folder.Root()},
        {"trailing separators", folder.Root() + "//", folder.Root()},
        {"unset", std::nullopt, P_tmpdir},
        {"empty", "", P_tmpdir},
        {"missing", folder.Path("missing"), P_tmpdir},
        {"a file", folder.Path("file"), P_tmpdir},
        // Also for root, who may write anywhere.
        {"read-only folder", readOnly, P_tmpdir},
    };
    for (const Case& c : cases) {
        // Set before the call, which reads TMPDIR anew; a nullopt stands for the unset case.
        NBScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(GetSystemTempFolder(), c.expected) << c.name;
    }
}

}  // namespace
