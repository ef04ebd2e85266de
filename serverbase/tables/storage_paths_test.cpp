/*
 * Checks the path builders as pure text, from literal inputs to exact expected strings, and the
 * directory creators against a real temporary folder. The builder tests run tables of rows through
 * one loop, and each row's target starts with text that must be gone afterwards. The creation
 * tests prepare files, a locked folder and a dangling link first, then compare the result, the
 * message text and the captured log, since a failure may be reported through either, both or
 * neither of the last two.
 */
#include "serverbase/tables/storage_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/test_support.h"
#include "tests/support/temp_folder.h"

TEST(StoragePathsTest, TableFilesAndFixedFolders) {
    // The builders share one signature, so a row can carry the function to call as a plain
    // pointer.
    struct Case {
        void (*build)(CNBString&, const char*, const char*);
        const char* directory;
        const char* name;
        const char* expected;
    };
    // The directory comes with and without its closing separator and must give the same path. A
    // closing backslash counts as a separator too and is kept, so "C:\Db\" gets no "/" added.
    const Case cases[] = {
        {BuildTableDataFilePath, "/srv/db/", "OWNERLCK", "/srv/db/OWNERLCK.NBT"},
        {BuildTableDataFilePath, "/srv/db", "OWNERLCK", "/srv/db/OWNERLCK.NBT"},
        {BuildTableDataFilePath, "C:\\Db\\", "OWNERLCK", "C:\\Db\\OWNERLCK.NBT"},
        {BuildTableIndexFilePath, "/srv/db", "NBPROJECTS", "/srv/db/NBPROJECTS.NBI"},
        {BuildTableMemoFilePath, "/srv/db/", "FLDDFNTN", "/srv/db/FLDDFNTN.FPT"},
        {BuildPathInDirectory, "/srv/db", "Reports", "/srv/db/Reports"},
        {BuildPathInDirectory, "/srv/db/", "Reports", "/srv/db/Reports"},
    };
    for (const Case& c : cases) {
        // The old text proves that a builder replaces its target: one that appended would give
        // "old/srv/db/OWNERLCK.NBT".
        CNBString target("old");
        c.build(target, c.directory, c.name);
        EXPECT_EQ(Text(target), c.expected) << c.directory << " " << c.name;
    }
    // One target serves both calls, so the second also shows that a path built earlier is dropped.
    CNBString target;
    BuildLogDirectoryPath(target, "/srv/db");
    EXPECT_EQ(Text(target), "/srv/db/Log/");
    BuildAttachmentDirectoryPath(target, "/srv/db/");
    EXPECT_EQ(Text(target), "/srv/db/Attach/");
}

TEST(StoragePathsTest, ProjectDirectories) {
    struct Case {
        const char* server;
        const char* name;
        const char* expected;
    };
    // A separator or colon makes the name a path, so "rel/Sales" stays relative and does not go
    // under NBDbs. A blank name trims to nothing and leaves the NBDbs folder itself. Only a whole
    // ".." part empties the result; the dots inside "a..b" are ordinary characters.
    const Case cases[] = {
        {"/srv/", "Sales", "/srv/NBDbs/Sales/"},
        {"/srv/", "  Sales \t", "/srv/NBDbs/Sales/"},
        {"/srv/", "/data/Sales", "/data/Sales/"},
        {"/srv/", " /data/Sales/ ", "/data/Sales/"},
        {"/srv/", "D:\\Projects\\Sales", "D:\\Projects\\Sales/"},
        {"/srv/", "rel/Sales", "rel/Sales/"},
        {nullptr, "Sales", "NBDbs/Sales/"},
        {"", "Sales", "NBDbs/Sales/"},
        {"/srv/", "", "/srv/NBDbs/"},
        {nullptr, "  ", "NBDbs/"},
        // A parent reference would leave the projects' folder.
        {"/srv/", "..", ""},
        {"/srv/", " .. ", ""},
        {"/srv/", "../Sales", ""},
        {"/srv/", "/data/../Sales", ""},
        {"/srv/", "a..b", "/srv/NBDbs/a..b/"},
    };
    for (const Case& c : cases) {
        CNBString target("old");
        BuildProjectDirectoryPath(c.server, c.name, target);
        // A null and an empty server directory expect the same path, so the label "(none)" tells
        // which of the two rows failed.
        EXPECT_EQ(Text(target), c.expected) << (c.server ? c.server : "(none)") << "|" << c.name;
    }
}

TEST(StoragePathsTest, ConfiguredFoldersOnlyWhenAbsolute) {
    struct Case {
        void (*build)(CNBString&, const char*, const char*);
        const char* configured;
        const char* expected;
    };
    // What counts is a ':', '/' or '\' in the text, not a leading root: "shared/styles" is taken
    // as it stands, without the project directory, and "c:" becomes "c:/". "Incoming" has none of
    // them, so the default folder name is used and the configured word is ignored.
    const Case cases[] = {
        {BuildFenlarkInDirectoryPath, "Incoming", "/p/x/Fenlark_In/"},
        {BuildFenlarkInDirectoryPath, "", "/p/x/Fenlark_In/"},
        {BuildFenlarkInDirectoryPath, nullptr, "/p/x/Fenlark_In/"},
        {BuildFenlarkInDirectoryPath, " /drop ", "/drop/"},
        {BuildFenlarkInDirectoryPath, "E:\\Drop", "E:\\Drop/"},
        {BuildFenlarkOutDirectoryPath, "Fenlark_Out", "/p/x/Fenlark_Out/"},
        {BuildFenlarkOutDirectoryPath, "/done/", "/done/"},
        {BuildStyleSheetDirectoryPath, "Styles", "/p/x/StyleSheets/"},
        {BuildStyleSheetDirectoryPath, "shared/styles", "shared/styles/"},
        {BuildArchiveDirectoryPath, "", "/p/x/Archive/"},
        {BuildArchiveDirectoryPath, "c:", "c:/"},
    };
    for (const Case& c : cases) {
        CNBString target("old");
        c.build(target, "/p/x", c.configured);
        EXPECT_EQ(Text(target), c.expected) << (c.configured ? c.configured : "(none)");
    }
    CNBString target;
    // The rows above pass the project directory without its separator; this call passes it with
    // one and must not double it.
    BuildArchiveDirectoryPath(target, "/p/x/", "Archive");
    EXPECT_EQ(Text(target), "/p/x/Archive/");
}

TEST(StoragePathsTest, CreatingDirectories) {
    NBTempFolder temp;
    const std::string root = temp.Root();
    // A plain file that can be read counts as success for the creators, although no directory is
    // there.
    const std::string file = root + "/plain";
    WriteWholeFile(file, "x");
    // Not even "a" exists, so creation must fail instead of building the chain.
    const std::string noParent = root + "/a/b/c";
    const std::string made = root + "/made";
    const std::string prefix = "Unable to create directory for the ";
    struct Case {
        std::string path;
        bool (*create)(const char*, bool, CNBString*);
        bool ok;
        std::string message;  // empty: target and log untouched
    };
    // The last row puts a directory below a plain file. That failure has no reason phrase of its
    // own, so the purpose is followed directly by the full stop.
    const Case cases[] = {
        {root, CreateNewProjectDirectory, true, ""},
        {file, CreateNewProjectDirectory, true, ""},
        {made, CreateServerDatabaseDirectory, true, ""},
        {noParent, CreateNewProjectDirectory, false,
         prefix + "new Nimbra Pro project because the parent directory does not exist." +
             "  Directory name is " + noParent},
        {file + "/x", CreateServerDatabaseDirectory, false,
         prefix + "server database.  Directory name is " + file + "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Made anew for each row, so that the exact comparison below covers the lines of one call.
        nb_log_test::LogCapture log;
        CNBString message("before");
        EXPECT_EQ(c.create(c.path.c_str(), true, &message), c.ok);
        if (c.message.empty()) {
            EXPECT_EQ(Text(message), "before");
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_EQ(Text(message), c.message);
            EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 " + c.message});
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_FALSE(PathExists(root + "/a")) << "parents are never made";
}

TEST(StoragePathsTest, CreationFailureReasonsAndQuietFailures) {
    NBTempFolder temp;
    const std::string root = temp.Root();
    const std::string locked = root + "/locked";
    // Mode 0500 lets the owner list and enter the folder but not add to it, so making "x" inside
    // is denied.
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    // The superuser is not held back by permission bits, so the denied case cannot be produced
    // there and is left out.
    const bool privileged = ::geteuid() == 0;

    nb_log_test::LogCapture log;
    CNBString message;
    if (!privileged) {
        EXPECT_FALSE(CreateDirectoryWithMessage((locked + "/x").c_str(), "test", false, &message));
        EXPECT_EQ(Text(message),
                  "Unable to create directory for the test because permission was "
                  "denied.  Directory name is " +
                      locked + "/x");
    }
    // A dangling link exists as a name but cannot be read.
    const std::string dangling = root + "/dangling";
    // The read check follows the link to nothing and fails, while making the directory fails
    // because the name is taken. This reaches the "existing file or device" reason, which a
    // readable file never does.
    ASSERT_EQ(::symlink((root + "/nowhere").c_str(), dangling.c_str()), 0);
    // A null purpose is written as empty text, which leaves two blanks between "the" and
    // "because".
    EXPECT_FALSE(CreateDirectoryWithMessage(dangling.c_str(), nullptr, false, &message));
    EXPECT_EQ(Text(message),
              "Unable to create directory for the  because the name matched an "
              "existing file or device.  Directory name is " +
                  dangling);
    // The calls so far passed false for the log, so their messages reached the target alone.
    EXPECT_TRUE(log.Lines().empty());

    // Neither log nor target: false and no trace.
    EXPECT_FALSE(CreateDirectoryWithMessage((root + "/a/b").c_str(), "x", false, nullptr));
    EXPECT_TRUE(log.Lines().empty());
}
