/*
 * Checks the local path helpers with tables of inputs and with real files. The join, name check
 * and backup name cases are pure text. The move and read-only cases write files into an
 * NBTempFolder and look at the disk afterwards, because the returned bool alone would not show a
 * file that was replaced or touched. Each test builds its own data, so none depends on another
 * having run.
 */
#include "client/scc/scc_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace scc_paths_test {

TEST(SccPathsTest, JoinPutsOneSlashBetween) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // An ending "/" or "\" counts as the separator, but the folder is not tidied: "/wc//" keeps
    // both slashes. An empty name still gets the slash, so "/wc" gives "/wc/".
    const Case cases[] = {
        {"/wc", "a.c", "/wc/a.c"},
        {"/wc/", "a.c", "/wc/a.c"},
        {"C:\\wc\\", "a.c", "C:\\wc\\a.c"},
        {"", "a.c", "a.c"},
        {"/", "a.c", "/a.c"},
        {"/wc", "", "/wc/"},
        {"/wc//", "a.c", "/wc//a.c"},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining rows run after a failed one, and the streamed inputs tell
        // which row it was.
        EXPECT_STREQ(NBJoinLocalPath(c.folder, c.name).GetText(), c.joined)
            << c.folder << " + " << c.name;
    }
}

TEST(SccPathsTest, UnsafeFilePartsAreRefused) {
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/", "\\"}) {
        EXPECT_FALSE(NBIsSafeLocalFilePart(bad)) << bad;
    }
    // Dots are refused only as the whole names "." and "..", so "..." and "..a" are ordinary
    // names.
    for (const char* good : {"a.c", "...", ".profile", "-x.c", "a b", "..a"}) {
        EXPECT_TRUE(NBIsSafeLocalFilePart(good)) << good;
    }
    // A NUL inside would cut the path the system sees.
    EXPECT_FALSE(NBIsSafeLocalFilePart(CNBString("a\0b", 3)));
}

TEST(SccPathsTest, CheckedJoinTakesTheLastPartAndRefusesUnsafeOnes) {
    struct Case {
        const char* providerName;
        bool ok;
        const char* joined;
    };
    // The last part begins behind the last separator of either kind. "$/Proj/" ends in one, so its
    // last part is empty and is refused like "".
    const Case cases[] = {
        {"$/Proj\\Sub\\main.c", true, "/wc/main.c"},
        {"//depot/x/y.h", true, "/wc/y.h"},
        {"plain.txt", true, "/wc/plain.txt"},
        {"$/Proj/..", false, ""},
        {"$/Proj\\.", false, ""},
        {"$/Proj/", false, ""},
        {"..", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused join leaves the output alone.
        CNBString out("untouched");
        EXPECT_EQ(NBJoinCheckedLocalPath("/wc", c.providerName, &out), c.ok) << c.providerName;
        if (c.ok) {
            EXPECT_STREQ(out.GetText(), c.joined) << c.providerName;
        } else {
            EXPECT_STREQ(out.GetText(), "untouched") << c.providerName;
        }
    }
}

TEST(SccPathsTest, CheckedJoinRefusesAFolderThatIsNotAbsolute) {
    // "a.c" is a good name in each row, so the folder alone causes the refusal.
    for (const char* folder : {"", "wc", "$/Proj\\", "./wc", "C:\\wc", "//depot/x"}) {
        CNBString out("untouched");
        EXPECT_FALSE(NBJoinCheckedLocalPath(folder, "a.c", &out)) << folder;
        EXPECT_STREQ(out.GetText(), "untouched") << folder;
    }
}

TEST(SccPathsTest, MoveAsideNeverReplacesAndReportsFailure) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string a = folder.Path("a.c");
    const std::string kept = folder.Path("a.nbpro_1");
    // Different contents, so that a replaced file would show when both are read back.
    WriteWholeFile(a, "mine\n");
    WriteWholeFile(kept, "older\n");
    EXPECT_FALSE(NBMoveLocalFileAside(a.c_str(), kept.c_str()));
    EXPECT_EQ(ReadWholeFile(a), "mine\n");
    EXPECT_EQ(ReadWholeFile(kept), "older\n");

    // The target name is free here, which leaves the missing source as the reason for the failure.
    EXPECT_FALSE(
        NBMoveLocalFileAside(folder.Path("missing.c").c_str(), folder.Path("m.nbpro_1").c_str()));
    EXPECT_FALSE(NBMoveLocalFileAside("", kept.c_str()));

    const std::string fresh = folder.Path("a.nbpro_2");
    // The file refused above moves once the target name is free. ASSERT, since the checks below
    // mean nothing without the move.
    ASSERT_TRUE(NBMoveLocalFileAside(a.c_str(), fresh.c_str()));
    EXPECT_EQ(::access(a.c_str(), F_OK), -1);
    EXPECT_EQ(ReadWholeFile(fresh), "mine\n");
}

TEST(SccPathsTest, ReadOnlyIsTheOwnersWriteBit) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string file = folder.Path("a.c");
    WriteWholeFile(file, "int a;\n");
    ::chmod(file.c_str(), 0664);
    EXPECT_FALSE(NBIsLocalFileReadOnly(file.c_str()));
    EXPECT_FALSE(NBIsLocalFileReadOnly(folder.Path("missing.c").c_str()));
    EXPECT_FALSE(NBIsLocalFileReadOnly(""));

    ASSERT_TRUE(NBSetLocalFileReadOnly(file.c_str(), true));
    struct stat info {};
    // 0664 without the owner's write bit 0200 is 0464.
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner's write bit goes; the group's stays as it was.
    EXPECT_EQ(info.st_mode & 0777, 0464u);
    EXPECT_TRUE(NBIsLocalFileReadOnly(file.c_str()));

    // A file already in the wanted state is not touched.
    // (a chmod would move the change time even to the same mode)
    const timespec before = info.st_ctim;
    ASSERT_TRUE(NBSetLocalFileReadOnly(file.c_str(), true));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Both parts of the time are compared, since two calls can easily fall within one second.
    EXPECT_EQ(info.st_ctim.tv_sec, before.tv_sec);
    EXPECT_EQ(info.st_ctim.tv_nsec, before.tv_nsec);

    ASSERT_TRUE(NBSetLocalFileReadOnly(file.c_str(), false));
    EXPECT_FALSE(NBIsLocalFileReadOnly(file.c_str()));
    EXPECT_FALSE(NBSetLocalFileReadOnly(folder.Path("missing.c").c_str(), true));
}

TEST(SccPathsTest, UndoBackupNames) {
    struct Case {
        const char* path;
        int32_t position;
        bool keepExtension;
        const char* backup;
    };
    // Without keepExtension the text from the file name's last dot on is replaced, so "a.tar.gz"
    // loses only ".gz". Either separator ends the folder part, as "C:\wc.d\b.h" shows.
    const Case cases[] = {
        {"/wc/a.c", 1, false, "/wc/a.nbpro_1"},
        {"/wc/a.c", 1, true, "/wc/a.c.nbpro_1"},
        {"/wc/a.tar.gz", 3, false, "/wc/a.tar.nbpro_3"},
        {"/wc/Makefile", 2, false, "/wc/Makefile.nbpro_2"},
        // A dot of a folder or a leading dot is no extension.
        {"/w.c/Makefile", 1, false, "/w.c/Makefile.nbpro_1"},
        {"/wc/.profile", 1, false, "/wc/.profile.nbpro_1"},
        {"C:\\wc.d\\b.h", 12, false, "C:\\wc.d\\b.nbpro_12"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(NBUndoBackupPath(c.path, c.position, c.keepExtension).GetText(), c.backup)
            << c.path;
    }
}

}  // namespace scc_paths_test
