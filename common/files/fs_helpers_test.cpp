/*
 * Checks the path, folder, file and text helpers, most of them against real entries in a temporary
 * folder. The pure text helpers run as plain tests over tables of cases. Tests that touch the disk
 * use a fixture that supplies the folder and swaps the server's log hook for one that stores
 * entries in a shared list, then puts the former hook back. The copy and replace tests also scan
 * the folder, so a temporary file left there by a failed write would show up as an extra name.
 */
#include "common/files/fs_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/test_support.h"
#include "common/time/date_time.h"
#include "tests/support/temp_folder.h"

namespace {

// One call of the log hook. The texts are copied into strings, so an entry stays readable after
// the logging call has returned and its buffers are gone.
struct LoggedEntry {
    int32_t kind;
    std::string text;
    int32_t errorNumber;
    // For the logged helpers this carries a path: the folder of MakeFolderLogged, or the old path
    // of RenamePathLogged.
    std::string dbDir;
    // RenamePathLogged passes the new path here.
    std::string userName;
};
// The hook is a plain function with no context argument, so its entries need a global; SetUp
// empties it before each fixture test.
std::vector<LoggedEntry> g_logged;

void CaptureLog(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                const char* userName) {
    // Null becomes an empty text for the last two because a std::string must not be built from
    // null; the text itself has to be non-null.
    g_logged.push_back({kind, text, errorNumber, dbDir ? dbDir : "", userName ? userName : ""});
}

class FsHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works with
        // paths under a folder that was not created.
        ASSERT_TRUE(m_folder.Ok());
        g_logged.clear();
        m_previous = SetLogServerMessageHook(&CaptureLog);
    }
    // GoogleTest runs this after a failed assertion in the body too, so the capturing hook does
    // not stay behind for later tests.
    void TearDown() override { SetLogServerMessageHook(m_previous); }
    std::string Path(const char* name) const { return m_folder.Path(name); }

    NBTempFolder m_folder;
    NBLogHook m_previous = nullptr;
};

// The separator of a row decides the folder's ending: a given one is kept or appended, '\0' strips
// a trailing slash or backslash. A colon splits but is not stripped, so "D:x.txt" gives "D:" and
// "x.txt".
TEST(FsHelpers, FolderAndFileNameParts) {
    struct Case {
        const char* path;
        char separator;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\data\\file.txt", '\\', "C:\\data\\", "file.txt"},
        {"C:\\data\\file.txt", '\0', "C:\\data", "file.txt"},
        {"file.txt", '\0', "file.txt", "file.txt"},
        {"/srv/nimbra/a.txt", '/', "/srv/nimbra/", "a.txt"},
        {"/srv/nimbra/a.txt", '\0', "/srv/nimbra", "a.txt"},
        {"D:x.txt", '\0', "D:", "x.txt"},
        {"mixed/dir\\f", '\0', "mixed/dir", "f"},
        {"/srv/", '\0', "/srv", ""},
        {"", '/', "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both results start non-empty, so the rows that expect an empty text also prove that old
        // content is cleared.
        CNBString folder("x");
        CNBString name("x");
        int32_t folderAnswer = GetFolderPart(c.path, folder, c.separator);
        int32_t nameAnswer = GetFileNamePart(c.path, name);
        EXPECT_EQ(Text(folder), c.folder);
        EXPECT_EQ(Text(name), c.name);
        // The answer counts the terminator: "C:\data\" has 8 characters and gives 9. An empty
        // result gives 0, not 1.
        EXPECT_EQ(folderAnswer, *c.folder ? static_cast<int32_t>(std::strlen(c.folder)) + 1 : 0);
        EXPECT_EQ(nameAnswer, *c.name ? static_cast<int32_t>(std::strlen(c.name)) + 1 : 0);
    }
    CNBString path("C:\\data\\file.txt");
    StripFolderPart(path);
    EXPECT_EQ(Text(path), "file.txt");
}

// A folder that already ends in either slash gets no second one, even when the row asks for the
// other kind. "a..b" and "..." pass because only a part that is exactly ".." is refused.
TEST(FsHelpers, JoinPath) {
    struct Case {
        const char* folder;
        const char* name;
        char separator;
        const char* expected;
    } cases[] = {
        {"C:\\data\\", "a.txt", '/', "C:\\data\\a.txt"},
        {"C:\\data", "a.txt", '\\', "C:\\data\\a.txt"},
        {"/srv/nimbra", "a.txt", '/', "/srv/nimbra/a.txt"},
        {"/srv/nimbra/", "a.txt", '/', "/srv/nimbra/a.txt"},
        {"", "a.txt", '/', "a.txt"},
        {nullptr, "a.txt", '/', "a.txt"},
        {"/srv", "sub/a..b", '/', "/srv/sub/a..b"},
        {"/srv", "...", '/', "/srv/..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CNBString path;
        EXPECT_EQ(JoinPath(c.folder, c.name, path, c.separator),
                  static_cast<int32_t>(std::strlen(c.expected)) + 1);
        EXPECT_EQ(Text(path), c.expected);
    }
}

// The rule looks at the parts, not at where the path ends up: "x/../y" would stay inside the
// folder and is refused all the same. "C:..\x" counts because the colon ends a part.
TEST(FsHelpers, JoinPathRefusesNamesThatLeaveTheFolder) {
    const char* hostile[] = {"..",      "../etc/passwd", "a/../../etc", "..\\..\\boot.ini",
                             "C:..\\x", "sub/..",        "x/../y"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // Starts with content so that a refusal must empty it; a caller that ignores the 0 then
        // has no old path to use.
        CNBString path("stale");
        EXPECT_TRUE(HasParentReference(name));
        EXPECT_EQ(JoinPath("/srv/nimbra/attach", name, path), 0);
        EXPECT_TRUE(path.IsEmpty());
    }
    EXPECT_FALSE(HasParentReference(".hidden"));
    EXPECT_FALSE(HasParentReference(nullptr));
}

// Only "/" splits here, unlike in GetFolderPart, so "d:\a" is a bare name and gives ".". A
// trailing slash does not count as a split: "x/y/" lies in "x".
TEST(FsHelpers, ContainingFolder) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/srv/a.txt", "/srv"}, {"/a.txt", "/"}, {"a.txt", "."}, {"", "."},
        {"x/y/", "x"},          {"d:\\a", "."},
    };
    for (const auto& c : cases) {
        CNBString folder;
        GetContainingFolder(c.path, folder);
        EXPECT_EQ(Text(folder), c.folder) << c.path;
    }
}

TEST_F(FsHelpersTest, MakeFolderCreatesParentsWhenAsked) {
    std::string deep = Path("one/two");
    EXPECT_FALSE(MakeFolder(deep.c_str(), false));
    // The failed call must not have created the parent on its way.
    EXPECT_FALSE(PathExists(Path("one")));
    // The trailing separator must not be taken for one more, nameless folder level.
    ASSERT_TRUE(MakeFolder((deep + "/").c_str(), true));
    EXPECT_TRUE(IsFolder(deep.c_str(), 'e'));
    EXPECT_TRUE(RemoveFolder(deep.c_str()));
    EXPECT_FALSE(RemoveFolder(Path("missing").c_str()));
}

// The expected numbers are errno values: 2 is ENOENT for the missing parent, 17 is EEXIST for the
// folder already there. Each has its own text.
TEST_F(FsHelpersTest, MakeFolderLoggedWritesTheSystemsTexts) {
    std::string missingParent = Path("no/such");
    EXPECT_FALSE(MakeFolderLogged(missingParent.c_str(), kLogWarning, false));
    EXPECT_FALSE(MakeFolderLogged(m_folder.Root().c_str(), kLogError, false));
    ASSERT_TRUE(MakeFolderLogged(Path("fine").c_str(), kLogError, false));
    // Three calls, two entries: a success writes nothing.
    ASSERT_EQ(g_logged.size(), 2u);
    EXPECT_EQ(g_logged[0].kind, kLogWarning);
    EXPECT_EQ(g_logged[0].text, "Unable to create directory, parent directory does not exist");
    EXPECT_EQ(g_logged[0].errorNumber, 2);
    EXPECT_EQ(g_logged[0].dbDir, missingParent);
    EXPECT_EQ(g_logged[1].text, "Unable to create directory, it already exists");
    EXPECT_EQ(g_logged[1].errorNumber, 17);
}

// An existing target gives errno 17 (EEXIST) with the general text, a missing source gives 2
// (ENOENT) with its own. Of the three calls only the two failures are logged.
TEST_F(FsHelpersTest, RenamePathNeverReplacesAndLogsFailures) {
    WriteWholeFile(Path("a"), "a");
    WriteWholeFile(Path("b"), "b");
    EXPECT_FALSE(RenamePathLogged(Path("a").c_str(), Path("b").c_str(), kLogError));
    // A plain rename would have replaced the target, so its content is checked and not just the
    // answer.
    EXPECT_EQ(ReadWholeFile(Path("b")), "b");
    EXPECT_FALSE(RenamePathLogged(Path("missing").c_str(), Path("c").c_str(), kLogError));
    ASSERT_TRUE(RenamePathLogged(Path("a").c_str(), Path("c").c_str(), kLogError));
    EXPECT_EQ(ReadWholeFile(Path("c")), "a");

    ASSERT_EQ(g_logged.size(), 2u);
    EXPECT_EQ(g_logged[0].text, "Unknown error renaming file");
    EXPECT_EQ(g_logged[0].errorNumber, 17);
    EXPECT_EQ(g_logged[1].text, "File does not exist");
    EXPECT_EQ(g_logged[1].errorNumber, 2);
    EXPECT_EQ(g_logged[1].dbDir, Path("missing"));
    EXPECT_EQ(g_logged[1].userName, Path("c"));
}

// The tree holds links to a folder, to a file and back to itself. All of them must go as links
// while the content they point at outside the tree survives.
TEST_F(FsHelpersTest, DeleteFolderTreeNeverFollowsLinks) {
    ASSERT_TRUE(MakeFolder(Path("outside").c_str(), false));
    WriteWholeFile(Path("outside/keep.txt"), "keep");
    ASSERT_TRUE(MakeFolder(Path("tree/sub/deeper").c_str(), true));
    WriteWholeFile(Path("tree/a.txt"), "a");
    WriteWholeFile(Path("tree/sub/deeper/b.txt"), "b");
    // Removing a file needs write permission on its folder, not on the file, so a read-only file
    // must not stop the deletion.
    ASSERT_EQ(::chmod(Path("tree/a.txt").c_str(), 0444), 0);
    ASSERT_EQ(::symlink(Path("outside").c_str(), Path("tree/sub/to_folder").c_str()), 0);
    ASSERT_EQ(::symlink(Path("outside/keep.txt").c_str(), Path("tree/to_file").c_str()), 0);
    // Points back at the top of the tree; a deletion that followed it would walk in a circle.
    ASSERT_EQ(::symlink(Path("tree").c_str(), Path("tree/sub/loop").c_str()), 0);

    ASSERT_EQ(::symlink(Path("outside").c_str(), Path("link_to_outside").c_str()), 0);
    EXPECT_FALSE(DeleteFolderTree(Path("link_to_outside").c_str()));
    // With a trailing slash the system resolves a link to its target, so the link test has to see
    // the path without it.
    EXPECT_FALSE(DeleteFolderTree((Path("link_to_outside") + "/").c_str()));
    EXPECT_EQ(ReadWholeFile(Path("outside/keep.txt")), "keep");

    ASSERT_TRUE(DeleteFolderTree((Path("tree") + "/").c_str()));
    EXPECT_FALSE(PathExists(Path("tree")));
    EXPECT_EQ(ReadWholeFile(Path("outside/keep.txt")), "keep");
    // The tree is gone by now; a missing path is a failure, not a deletion already done.
    EXPECT_FALSE(DeleteFolderTree(Path("tree").c_str()));
    EXPECT_FALSE(DeleteFolderTree(""));
}

TEST_F(FsHelpersTest, AccessTestsAndReadOnly) {
    WriteWholeFile(Path("f"), "x");
    ASSERT_TRUE(MakeFolder(Path("d").c_str(), false));
    struct Case {
        const char* name;
        char mode;
        bool access;
        bool folder;
        bool regular;
    } cases[] = {
        {"f", 'r', true, false, true},         {"f", 'W', true, false, true},
        {"f", 'e', true, false, true},         {"d/", 'x', true, true, false},
        {"missing", 'e', false, false, false},
    };
    // The letter changes only the access test, not the kind: "d/" with 'x' is a readable folder,
    // and a missing path fails all three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckPathAccess(Path(c.name).c_str(), c.mode), c.access);
        EXPECT_EQ(IsFolder(Path(c.name).c_str(), c.mode), c.folder);
        EXPECT_EQ(IsRegularFile(Path(c.name).c_str(), c.mode), c.regular);
    }
    struct stat status;
    // With a status record the failure comes from reading the status, before any access test.
    EXPECT_FALSE(CheckPathAccess(Path("missing").c_str(), 'e', &status));

    EXPECT_FALSE(IsNotReadWritePath(Path("f").c_str()));
    ASSERT_TRUE(SetPathReadOnly(Path("f").c_str()));
    EXPECT_FALSE(CheckPathAccess(Path("f").c_str(), 'w'));
    // The file can still be read, but the helper answers false only when both reading and writing
    // are possible.
    EXPECT_TRUE(IsNotReadWritePath(Path("f").c_str()));
    ASSERT_TRUE(ClearPathReadOnly(Path("f").c_str()));
    // 0200 is the owner's write bit, the one that clearing must bring back.
    EXPECT_EQ(PermissionBits(Path("f")) & 0200, 0200u);
    EXPECT_FALSE(IsNotReadWritePath(Path("f").c_str()));
    EXPECT_TRUE(IsNotReadWritePath(Path("missing").c_str()));
    EXPECT_FALSE(SetPathReadOnly(Path("missing").c_str()));

    EXPECT_TRUE(CanOpenFile(Path("f").c_str()));
    EXPECT_FALSE(CanOpenFile(Path("missing").c_str()));
    // A folder exists and is readable, yet does not open as a file.
    EXPECT_FALSE(CanOpenFile(Path("d").c_str()));
}

TEST_F(FsHelpersTest, MakeTempFileName) {
    CNBString first;
    CNBString second;
    // One call passes the folder with a trailing slash, the other without; the slash must not be
    // doubled in the name checked below.
    uint32_t a = MakeTempFileName(first, (m_folder.Root() + "/").c_str());
    uint32_t b = MakeTempFileName(second, m_folder.Root().c_str());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    char expected[64];
    // The number is padded to eight upper-case hex digits: 0x1A2B would give "/NBf00001A2B.tmp".
    std::snprintf(expected, sizeof expected, "/NBf%08X.tmp", a);
    EXPECT_EQ(Text(first), m_folder.Root() + expected);
    EXPECT_EQ(PermissionBits(Text(first)), 0600u);
    // The file must really exist, which is what reserves the name against a second caller.
    EXPECT_EQ(ReadWholeFile(Text(first)), "");

    CNBString none("stale");
    EXPECT_EQ(MakeTempFileName(none, Path("missing").c_str()), 0u);

    // Without a folder: the system's temporary folder.
    const char* old = std::getenv("TMPDIR");
    // Copied because the pointer from getenv may no longer be valid after setenv changes the
    // variable.
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", m_folder.Root().c_str(), 1);
    CNBString fallback;
    uint32_t c = MakeTempFileName(fallback, nullptr);
    // The variable is put back before the next ASSERT, which would leave the function on failure
    // and let the changed value reach later tests.
    if (old) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    ASSERT_NE(c, 0u);
    CNBString folder;
    // Called without a separator, so the folder comes back without a trailing slash and compares
    // equal to the root.
    GetFolderPart(fallback.GetText(), folder);
    EXPECT_EQ(Text(folder), m_folder.Root());
}

// Every name a scan of the folder gives.
std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    CNBString name;
    bool isFolder = false;
    nb_scandirExtHandle* scan = ScanFolderOpen(folder.c_str(), name, isFolder);
    // Opening the scan already delivers the first entry, so the name is stored before moving on. A
    // folder that cannot be read skips the loop and gives an empty set; closing null is allowed.
    for (bool more = scan != nullptr; more; more = ScanFolderNext(scan, name, isFolder)) {
        names.insert(Text(name));
    }
    ScanFolderClose(scan);
    return names;
}

TEST_F(FsHelpersTest, WriteFileReplacingPutsTheWholeFileInPlace) {
    // The explicit length keeps the zero byte in the middle; without it the string would end after
    // "a".
    const std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(WriteFileReplacing(Path("whole").c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadWholeFile(Path("whole")), bytes);
    EXPECT_EQ(PermissionBits(Path("whole")), 0644u);
    // Three bytes replace four, so a leftover tail of the old content would show.
    ASSERT_TRUE(WriteFileReplacing(Path("whole").c_str(), "new", 3));
    EXPECT_EQ(ReadWholeFile(Path("whole")), "new");
    // Null is accepted together with size 0 and makes an empty file.
    ASSERT_TRUE(WriteFileReplacing(Path("empty").c_str(), nullptr, 0));
    EXPECT_EQ(ReadWholeFile(Path("empty")), "");
    // A folder that is not there: nothing written, nothing left behind.
    EXPECT_FALSE(WriteFileReplacing(Path("absent/file").c_str(), "x", 1));
    // The destination is itself a folder, which a file cannot be renamed over.
    EXPECT_FALSE(WriteFileReplacing(m_folder.Root().c_str(), "x", 1));
    EXPECT_EQ(FolderNames(m_folder.Root()), (std::set<std::string>{".", "..", "empty", "whole"}));
}

TEST_F(FsHelpersTest, CopyPath) {
    WriteWholeFile(Path("src"), std::string(100000, 's'));
    // 0640 differs from the 0644 of WriteFileReplacing, so the check below proves that the bits
    // come from the source.
    ASSERT_EQ(::chmod(Path("src").c_str(), 0640), 0);
    CHVDateTime when;
    ASSERT_TRUE(when.SetDateTime(2004, 1, 5, 9, 3, 7));
    ASSERT_TRUE(SetFileTimes(Path("src").c_str(), when));

    ASSERT_TRUE(CopyPath(Path("src").c_str(), Path("dst").c_str(), true));
    EXPECT_EQ(ReadWholeFile(Path("dst")), std::string(100000, 's'));
    EXPECT_EQ(PermissionBits(Path("dst")), 0640u);
    struct stat status;
    ASSERT_EQ(::stat(Path("dst").c_str(), &status), 0);
    // The UTC seconds of the time set above: 2004-01-05 starts at 1073260800, and 9:03:07 adds
    // 32587.
    EXPECT_EQ(status.st_mtime, 1073293387);

    WriteWholeFile(Path("dst"), "existing");
    // With failIfExists set the existing file must keep its content; the same call without it
    // replaces the file.
    EXPECT_FALSE(CopyPath(Path("src").c_str(), Path("dst").c_str(), true));
    EXPECT_EQ(ReadWholeFile(Path("dst")), "existing");
    ASSERT_TRUE(CopyPath(Path("src").c_str(), Path("dst").c_str(), false));
    EXPECT_EQ(ReadWholeFile(Path("dst")).size(), 100000u);

    EXPECT_FALSE(CopyPath(Path("missing").c_str(), Path("other").c_str(), false));
    // A folder as source is refused, since only regular files are copied.
    EXPECT_FALSE(CopyPath(m_folder.Root().c_str(), Path("other").c_str(), false));
    // Nothing is left behind by the copies, good or failed.
    EXPECT_EQ(FolderNames(m_folder.Root()), (std::set<std::string>{".", "..", "src", "dst"}));

    EXPECT_FALSE(SetFileTimes(Path("missing").c_str(), when));
}

TEST_F(FsHelpersTest, ScanFolder) {
    WriteWholeFile(Path("file"), "x");
    ASSERT_TRUE(MakeFolder(Path("sub").c_str(), false));
    ASSERT_EQ(::symlink(Path("sub").c_str(), Path("link").c_str()), 0);

    // A set, because the system lists entries in no fixed order.
    std::set<std::pair<std::string, bool>> seen;
    CNBString name;
    bool isFolder = false;
    nb_scandirExtHandle* scan = ScanFolderOpen(m_folder.Root().c_str(), name, isFolder);
    ASSERT_NE(scan, nullptr);
    // The body runs before the first ScanFolderNext because the open call has already filled in an
    // entry.
    do {
        seen.insert({Text(name), isFolder});
    } while (ScanFolderNext(scan, name, isFolder));
    EXPECT_TRUE(name.IsEmpty());
    // Asking again after the end must stay false until the handle is closed.
    EXPECT_FALSE(ScanFolderNext(scan, name, isFolder));
    EXPECT_TRUE(ScanFolderClose(scan));
    EXPECT_EQ(seen,
              (std::set<std::pair<std::string, bool>>{
                  {".", true}, {"..", true}, {"file", false}, {"sub", true}, {"link", false}}));

    EXPECT_EQ(ScanFolderOpen(Path("missing").c_str(), name, isFolder), nullptr);
    // A regular file is no folder to scan, so no handle comes back and there is nothing to close.
    EXPECT_EQ(ScanFolderOpen(Path("file").c_str(), name, isFolder), nullptr);
    EXPECT_TRUE(ScanFolderClose(nullptr));

    // The low level cuts names to the buffer and zero-fills it.
    char buffer[4];
    // Four bytes hold three characters and the terminator: "file" is cut to "fil" and "link" to
    // "lin", while "sub" just fits.
    std::set<std::string> cut;
    DIR* find = FindFirstInFolder((m_folder.Root() + "/").c_str(), buffer, sizeof buffer);
    ASSERT_NE(find, nullptr);
    do {
        cut.insert(buffer);
    } while (FindNextInFolder(find, buffer, sizeof buffer));
    // The call that found nothing also cleared the buffer, so the last name does not linger.
    EXPECT_EQ(buffer[0], '\0');
    CloseFindHandle(find);
    EXPECT_EQ(cut, (std::set<std::string>{".", "..", "fil", "sub", "lin"}));
    EXPECT_EQ(FindFirstInFolder(Path("missing").c_str(), buffer, sizeof buffer), nullptr);
}

// Three blanks show the difference between the trims: the trailing one keeps a single blank, the
// other two leave nothing. A lone quote is removed as the leading one, and the trailing step then
// finds an empty text.
TEST(FsHelpers, TextsInPlace) {
    struct Case {
        const char* text;
        const char* trailing;
        const char* leading;
        const char* both;
        const char* unquoted;
    } cases[] = {
        {"   ", " ", "", "", "   "},
        {"  a b  ", "  a b", "a b  ", "a b", "  a b  "},
        {"\"quoted\"", "\"quoted\"", "\"quoted\"", "\"quoted\"", "quoted"},
        {"\"open", "\"open", "\"open", "\"open", "open"},
        {"close\"", "close\"", "close\"", "close\"", "close\""},
        {"\"", "\"", "\"", "\"", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each edit works in place and so needs its own writable copy of the row's text.
        std::string trailing = c.text;
        std::string leading = c.text;
        std::string both = c.text;
        std::string unquoted = c.text;
        TrimTrailingBlanks(trailing.data());
        TrimLeadingBlanks(leading.data());
        TrimBlanks(both.data());
        StripQuotes(unquoted.data());
        // Compared as C texts: the edits move the terminator, but the std::string still has its
        // old size and would not compare equal.
        EXPECT_STREQ(trailing.c_str(), c.trailing);
        EXPECT_STREQ(leading.c_str(), c.leading);
        EXPECT_STREQ(both.c_str(), c.both);
        EXPECT_STREQ(unquoted.c_str(), c.unquoted);
    }
    // Null must be accepted and do nothing; reaching the next line is the whole check.
    TrimBlanks(nullptr);
    StripQuotes(nullptr);

    uint32_t value = 0x11223344u;
    SwapBytes32(value);
    EXPECT_EQ(value, 0x44332211u);
}

TEST_F(FsHelpersTest, CurrentFolder) {
    char buffer[4096];
    ASSERT_TRUE(GetCurrentFolder(sizeof buffer, buffer));
    EXPECT_EQ(buffer[0], '/');
    char tiny[1];
    // Even "/" needs two bytes with its terminator, so a buffer of one must be refused.
    EXPECT_FALSE(GetCurrentFolder(sizeof tiny, tiny));
}

}  // namespace
